// Single-byte text on the device: shortcut files, the command texts of skin
// descriptions, documents without a byte-order mark. The device is a Russian
// one: its ANSI code page is 1251 (the emulated device is set up so, and
// GetACP() says so), and every single-byte text is read and written through
// this one pair, so that what one program writes another reads back the same.
#pragma once
#include <windows.h>

constexpr UINT kDeviceCodePage = 1251;

// UTF-16 text of length characters (-1: up to its terminator, which is not
// converted) as the device's single-byte text in bytes, count bytes at most, no
// terminator. Returns the number of bytes; 0 when the text is empty, does not
// fit, or holds a character that the code page has no byte for (a stand-in
// byte, or a look-alike letter, would name another file).
int DeviceTextToSingleByte(const wchar_t* text, int length, char* bytes, int count);

// The device's single-byte text of length bytes (-1: up to its terminator) as
// UTF-16 in text, count characters at most with the terminator. Returns the
// number of characters without the terminator; 0, with text empty, when it
// does not fit.
int DeviceTextFromSingleByte(const char* bytes, int length, wchar_t* text, int count);
