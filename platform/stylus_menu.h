// Popup menus worked with the stylus as on the device. The desktop's menus
// open a sub-menu as soon as the stylus reaches its entry (the emulated
// device's stylus arrives at a point before it goes down there) or goes down
// on it, and on a 240-pixel screen the sub-menu covers the entry that opened
// it: the same tap would then go on to choose whatever entry of the sub-menu
// came to lie under the stylus. Here a tap chooses only an entry that was
// under the stylus before the tap itself changed the menus; the message
// filter this takes is the desktop's own, kept in the device layer.
#pragma once
#include <windows.h>

// A lift this close to its press (|dx| + |dy|) ends a tap; a stylus that slid
// further chose where it was lifted on purpose.
constexpr int kMenuTapSlop = 7;

// TrackPopupMenuEx with the same arguments and result, with the rule above.
BOOL TrackStylusMenu(HMENU menu, UINT flags, int x, int y, HWND owner);
