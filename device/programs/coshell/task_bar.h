// The device's task bar, shown by the device shell along the bottom 26 pixels
// of the screen, below the work area: the running programs' buttons on the
// left (a tap brings one to the front) and the notification area on the right,
// which holds the programs' Shell_NotifyIconW icons and reports a tap on one
// (the pen put down and lifted on it) to its owner, never the pen passing over.
#pragma once
#include <windows.h>

// Creates and shows the bar; false when its windows cannot be made.
bool CreateTaskBar(HINSTANCE instance);
