#include "pim_window.h"

// The PIM window is created hidden at start-up; its views arrive with the
// calendar reader and the folder view.
LRESULT CALLBACK PimWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}
