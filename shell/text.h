// Bounded text helpers for the fixed buffers of the home screen: they cut what
// does not fit and always leave a terminated string.
#pragma once
#include <cstddef>
#include <cstdio>
#include <cwchar>

template <size_t N>
constexpr size_t Count(const wchar_t (&)[N]) { return N; }

// Copies src into dest of count characters, cut to fit.
inline void CopyText(wchar_t* dest, size_t count, const wchar_t* src)
{
    if (count == 0)
        return;
    size_t i = 0;
    for (; i + 1 < count && src[i]; ++i)
        dest[i] = src[i];
    dest[i] = 0;
}

// Appends src to the text in dest of count characters, cut to fit.
inline void AppendText(wchar_t* dest, size_t count, const wchar_t* src)
{
    size_t length = wcsnlen(dest, count);
    if (length + 1 >= count) {
        if (count)
            dest[count - 1] = 0;
        return;
    }
    CopyText(dest + length, count - length, src);
}

// Length of a text in a buffer of count characters, never reading past it.
inline size_t TextLength(const wchar_t* text, size_t count) { return wcsnlen(text, count); }

// Writes a formatted text into a fixed buffer, cut to fit and always
// terminated (the platform's formatter leaves a cut text without its end).
template <size_t N, typename... Args>
void FormatText(wchar_t (&text)[N], const wchar_t* format, Args... args)
{
    _snwprintf(text, N, format, args...);
    text[N - 1] = 0;
}
