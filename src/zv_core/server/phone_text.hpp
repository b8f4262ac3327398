#pragma once
// A short text a phone sends to the PC (a link, an address): how large it
// may be, and what of it the PC keeps.

#include <cstddef>
#include <string>
#include <string_view>

namespace zv_core {

// Largest text body in bytes: a link or an address, never a file.
inline constexpr std::size_t PHONE_TEXT_BYTES = 10000;

struct PhoneText {
    enum class Problem { none, bad_encoding, empty };
    std::string text;  // the text as kept, when there is no problem
    Problem problem = Problem::none;
};

// The body as the PC keeps it: UTF-8 only, control characters other than
// line feed and tab dropped (carriage returns too, so CRLF becomes LF),
// and something left that is not white space.
PhoneText clean_phone_text(std::string_view body);

}  // namespace zv_core
