// The two pause prompts.
#pragma once

// " Press (ENTER) to Continue " and one key; the key is left in gDoor.InputText.
void PressEnter();
// The same with "or (E) to Exit", between the pages of a display file.
void PressEnterOrExit();
