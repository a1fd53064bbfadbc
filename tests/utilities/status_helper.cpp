// A process for the status viewer's tests to find in its list and stop. It
// waits for messages (so that its starter can wait until it is ready) until it
// is terminated, and ends by itself after a minute so that a failed test leaves
// nothing running for long.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int)
{
    SetTimer(nullptr, 0, 60 * 1000, nullptr);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.message == WM_TIMER)
            break;
    }
    return 0;
}
