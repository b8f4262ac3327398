#pragma once
// UTF-16 at the edges that need it: Win32 calls take wide text, and
// PowerShell's -EncodedCommand takes UTF-16LE. Inside the program text stays
// UTF-8.

#include <string>
#include <string_view>

namespace zv_core {

// Invalid UTF-8 sequences become U+FFFD.
std::u16string utf8_to_utf16(std::string_view s);
// Unpaired surrogates become U+FFFD.
std::string utf16_to_utf8(std::u16string_view s);

// The UTF-16LE bytes of UTF-8 text.
std::string utf16le_bytes(std::string_view s);

}  // namespace zv_core
