// UTF-8 (the host's files and terminal) to UTF-16 (the device's texts) and back.
#pragma once
#include <string>

namespace pimtool {

// Malformed UTF-8 becomes U+FFFD, one per bad byte.
std::u16string Utf16FromUtf8(const std::string& text);
// Unpaired surrogates become U+FFFD.
std::string Utf8FromUtf16(const std::u16string& text);

}  // namespace pimtool
