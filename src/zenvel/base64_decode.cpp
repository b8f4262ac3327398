/*
 * Decodes padded base64 by shifting six bits per character into a small accumulator and taking a
 * byte out whenever eight are waiting. Wrong lengths and foreign characters give no value.
 */
#include "zenvel/base64_decode.hpp"

namespace zenvel {

std::optional<std::string> base64_decode(std::string_view text) {
    static constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    unsigned bits = 0;
    int count = 0;
    for (const char c : text.substr(0, text.size() - padding)) {
        const auto v = kAlphabet.find(c);
        if (v == std::string_view::npos) return std::nullopt;
        bits = (bits << 6 | static_cast<unsigned>(v)) & 0xFFFFFF;
        count += 6;
        // "TWE=" brings 18 bits: two bytes, "Ma", come out and the last two bits are dropped.
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<char>(bits >> count & 0xFF));
        }
    }
    return out;
}

}  // namespace zenvel
