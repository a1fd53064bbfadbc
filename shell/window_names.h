// The class names and the title of the home screen's windows, by which other
// programs (and the home screen's second start) find them.
#pragma once

extern const wchar_t kMainWindowClass[];
extern const wchar_t kMainWindowTitle[];
extern const wchar_t kPimWindowClass[];
