/*
 * Converts between bytes and base64 text in groups of three bytes and four letters, each group
 * passing through one 24-bit number. Encoding accepts any bytes, while decoding gives no value at
 * the first thing the encoder could not have written.
 */
#include "zv_core/text/base64.hpp"

namespace zv_core {

std::string base64_encode(std::string_view bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // n input bytes give n + 1 letters, and "=" fills the rest: "M" alone makes v 0x4D0000 and
        // comes out as "TQ==".
        const std::size_t n = bytes.size() - i < 3 ? bytes.size() - i : 3;
        unsigned v = 0;
        for (std::size_t k = 0; k < 3; ++k)
            v = (v << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        for (std::size_t k = 0; k < 4; ++k)
            out.push_back(k <= n ? kAlphabet[(v >> (18 - 6 * k)) & 0x3F] : '=');
    }
    return out;
}

namespace {

// Returns -1 for "=" too, which is how padding outside its proper place gets refused.
int sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

std::optional<std::string> base64_decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        // Padding counts in the last group only, and a lone "=" in third place is not counted, so
        // "TQ=A" fails in sextet.
        const std::size_t pad = last ? (text[i + 3] == '=') + (text[i + 2] == '=' && text[i + 3] == '=') : 0;
        unsigned v = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const int s = k < 4 - pad ? sextet(text[i + k]) : 0;
            if (s < 0) return std::nullopt;
            v = (v << 6) | static_cast<unsigned>(s);
        }
        // Bits the padding leaves over must be zero, or two texts would
        // stand for one value.
        if ((pad == 1 && (v & 0xFF)) || (pad == 2 && (v & 0xFFFF))) return std::nullopt;
        for (std::size_t k = 0; k < 3 - pad; ++k) out.push_back(static_cast<char>((v >> (16 - 8 * k)) & 0xFF));
    }
    return out;
}

}  // namespace zv_core
