// The utility's main menu: draw, the two editors, reset, quit. Every function returns to
// it; only QUIT (answer 5) ends the loop.
#pragma once

void RunMainMenu();
