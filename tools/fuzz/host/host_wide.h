// Wide-character functions for UTF-16 wchar_t (-fshort-wchar) on a host whose C
// library counts in 32-bit characters. Included before every source of the
// 16-bit build (-include); the C library's names are mapped onto these,
// std::wstring's character traits included (built in each program under
// _GLIBCXX_ASSERTIONS, which keeps the library's 32-bit copy out).
#pragma once
#include <cwchar>

size_t host_wcslen(const wchar_t* s);
size_t host_wcsnlen(const wchar_t* s, size_t count);
wchar_t* host_wcscpy(wchar_t* to, const wchar_t* from);
wchar_t* host_wcsncpy(wchar_t* to, const wchar_t* from, size_t count);
const wchar_t* host_wcsrchr(const wchar_t* s, wchar_t c);
wchar_t* host_wcsrchr(wchar_t* s, wchar_t c);
const wchar_t* host_wcschr(const wchar_t* s, wchar_t c);
wchar_t* host_wcschr(wchar_t* s, wchar_t c);
int host_wcscmp(const wchar_t* a, const wchar_t* b);
// As the device's C library compares, folding the ASCII letters alone (the
// paths compared are ASCII).
int _wcsicmp(const wchar_t* a, const wchar_t* b);
wchar_t* host_wmemcpy(wchar_t* to, const wchar_t* from, size_t count);
wchar_t* host_wmemmove(wchar_t* to, const wchar_t* from, size_t count);
wchar_t* host_wmemset(wchar_t* to, wchar_t c, size_t count);
int host_wmemcmp(const wchar_t* a, const wchar_t* b, size_t count);
const wchar_t* host_wmemchr(const wchar_t* s, wchar_t c, size_t count);
wchar_t* host_wmemchr(wchar_t* s, wchar_t c, size_t count);

namespace std {
using ::host_wcschr;
using ::host_wcscmp;
using ::host_wcscpy;
using ::host_wcslen;
using ::host_wcsncpy;
using ::host_wcsnlen;
using ::host_wcsrchr;
using ::host_wmemchr;
using ::host_wmemcmp;
using ::host_wmemcpy;
using ::host_wmemmove;
using ::host_wmemset;
}  // namespace std

#define wcslen host_wcslen
#define wcsnlen host_wcsnlen
#define wcscpy host_wcscpy
#define wcsncpy host_wcsncpy
#define wcsrchr host_wcsrchr
#define wcschr host_wcschr
#define wcscmp host_wcscmp
#define wmemcpy host_wmemcpy
#define wmemmove host_wmemmove
#define wmemset host_wmemset
#define wmemcmp host_wmemcmp
#define wmemchr host_wmemchr
