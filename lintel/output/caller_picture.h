// What the caller's screen shows, kept in memory beside the local screen. Every write
// that reaches the caller's screen is carried out on this picture too, whether or not the
// local screen mirrors it, so that
//  - a chat or a shell saves, and gives back, the caller's picture even while the local
//    screen is off, and
//  - the mirror starts each write in the colours the caller's terminal was left in, not
//    in the colours the door's own local writes leave the local screen in.
#pragma once

#include <string_view>

struct PcScreen;

// The picture kept in the door state (gDoor.CallerPicture; BlankCallerPicture at start).
PcScreen& CallerPicture();

// Each of these is carried out on the picture and, while LocalScreenOn, on the local
// screen.
void MirrorPlace(int row, int col);
// Bytes as the caller's terminal gets them, ANSI sequences and all. The mirror starts them
// in the picture's colours, or in 15 on 0 for a caller without ANSI.
void MirrorAnsi(std::string_view bytes);
void MirrorLineEnd();
void MirrorClearArea();
// Blanks the cell before the cursor and moves onto it; reports the new position.
void MirrorBackspace(int& row, int& col);
