// A saved screen given back.
#pragma once

#include <cstdint>

// Redraws rows 1-23 of a saved image on both screens.
void RestoreScreen(const uint16_t image[2000]);
