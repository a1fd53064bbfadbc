/*
 * Converts between UTF-16 and the device's code page, one function for each direction. Both give
 * all or nothing: a text that cannot be converted whole yields 0, just as an empty one does.
 */
#include "codepage.h"

int DeviceTextToSingleByte(const wchar_t* text, int length, char* bytes, int count)
{
    if (!text || !bytes || count <= 0)
        return 0;
    if (length < 0)
        length = static_cast<int>(wcslen(text));
    if (length == 0)
        return 0;
    BOOL replaced = FALSE;
    // Without WC_NO_BEST_FIT_CHARS "ä" would quietly become "a".
    const int written = WideCharToMultiByte(kDeviceCodePage, WC_NO_BEST_FIT_CHARS, text, length, bytes, count,
                                            nullptr, &replaced);
    // After a replacement bytes already holds the converted text, so callers must go by the result
    // alone.
    return replaced ? 0 : written;
}

int DeviceTextFromSingleByte(const char* bytes, int length, wchar_t* text, int count)
{
    if (!text || count <= 0)
        return 0;
    text[0] = 0;
    if (!bytes)
        return 0;
    if (length < 0)
        length = static_cast<int>(strlen(bytes));
    if (length == 0)
        return 0;
    // Equality fails too, because the terminator needs room: 8 bytes take a count of 9.
    if (length >= count)  // one byte is one character in a single-byte page
        return 0;
    const int written = MultiByteToWideChar(kDeviceCodePage, 0, bytes, length, text, count - 1);
    if (written <= 0) {
        text[0] = 0;
        return 0;
    }
    text[written] = 0;
    return written;
}
