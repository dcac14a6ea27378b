// The sysop's chat with the caller (F10).
#pragma once

// The chat: both sides type into one line until the sysop's Esc; its minutes are given
// back, and the answer it interrupted goes on.
void SysopChat();

// Minutes a chat lasted from its start to its end minute of the day; a chat that passed
// midnight counts on past it (23:58 to 00:03 is 5).
int ChatMinutes(int startMinute, int endMinute);
