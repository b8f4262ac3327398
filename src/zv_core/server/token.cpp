/*
 * Turns bytes from the platform's random source into URL-safe Base64 or hexadecimal text, and
 * compares a secret with a guess without stopping at the first difference.
 */
#include "zv_core/server/token.hpp"

#include <array>

#include "zv_core/crypto/crypto.hpp"

namespace zv_core {

std::string new_token() {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::array<unsigned char, 9> bytes{};
    platform::random_bytes(bytes.data(), bytes.size());
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // Three bytes form 24 bits, cut from the top into four 6-bit indexes: 1, 2, 3 gives 0, 16,
        // 8, 3, so "AQID". Nine bytes divide evenly, so no padding arises.
        const unsigned v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6) out.push_back(kAlphabet[(v >> shift) & 0x3F]);
    }
    return out;
}

bool same_secret(std::string_view secret, std::string_view guess) {
    // Every byte of the guess is looked at whatever the outcome; a guess with
    // bytes outside ASCII can never match, as a pass code is pure ASCII.
    unsigned char diff = secret.size() == guess.size() ? 0 : 1;
    for (std::size_t i = 0; i < guess.size(); ++i) {
        const unsigned char g = static_cast<unsigned char>(guess[i]);
        // Past the secret's end the guess is held against 0; the length check has already set
        // diff, so extra zero bytes still fail.
        const unsigned char s = i < secret.size() ? static_cast<unsigned char>(secret[i]) : 0;
        diff |= static_cast<unsigned char>(g ^ s) | static_cast<unsigned char>(g & 0x80);
    }
    return diff == 0;
}

std::string hex_text(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(2 * bytes.size());
    for (const char c : bytes) {
        // Without the cast a signed char could give a negative index; 0xE9 becomes 14 and 9, "e9".
        const auto b = static_cast<unsigned char>(c);
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 0xF]);
    }
    return out;
}

std::string random_hex(std::size_t n) {
    std::string bytes(n, '\0');
    platform::random_bytes(reinterpret_cast<unsigned char*>(bytes.data()), n);
    return hex_text(bytes);
}

}  // namespace zv_core
