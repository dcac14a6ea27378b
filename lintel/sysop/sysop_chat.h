// The sysop's chat with the caller (SysopChat itself is in sysop_keys.h).
#pragma once

// Minutes a chat lasted from its start to its end minute of the day; a chat that passed
// midnight counts on past it (23:58 to 00:03 is 5).
int ChatMinutes(int startMinute, int endMinute);
