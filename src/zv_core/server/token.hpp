#pragma once

#include <string>
#include <string_view>

namespace zv_core {

// A fresh pass code: 9 random bytes as 12 characters of URL-safe Base64.
std::string new_token();

// Compares a secret with a guess in time that does not depend on where they
// differ, so the pass code cannot be found character by character.
bool same_secret(std::string_view secret, std::string_view guess);

// Lower-case hexadecimal text of the bytes.
std::string hex_text(std::string_view bytes);

// Lower-case hexadecimal text of n random bytes.
std::string random_hex(std::size_t n);

}  // namespace zv_core
