// The OK box in a dialog's caption, left of its close box, as the pocket
// computer's dialog manager draws it: a tap on it sends the dialog the accept
// command (WM_COMMAND IDOK, BN_CLICKED), as the close box sends cancel. The
// desktop's dialog manager draws no such box, so the frame draws it into the
// caption and follows the stylus on it itself; a utility dialog that has a
// close box and no OK button of its own gets one (UtilityDialog).
//
// The dialog procedure hands every message to Handle first; true means the
// message was dealt with and result is its value.
#pragma once
#include <windows.h>

class CaptionOkBox {
public:
    // Whether a dialog gets the box: it has a caption with a close box and no
    // control with the id IDOK.
    static bool Wanted(HWND dialog);

    // The box's rectangle in window coordinates (GetWindowDC's), level with
    // the close box and just left of it.
    static RECT Place(HWND dialog);

    bool Handle(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

private:
    void Draw(HWND dialog) const;
    bool Inside(HWND dialog, POINT screen) const;

    bool tracking_ = false;  // the stylus went down on the box and is still down
    bool pressed_ = false;   // ... and is over it now
};
