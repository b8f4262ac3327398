#pragma once
// Standard base64 decoding for tests, written apart from the program's
// encoder so that a test checks the encoder instead of agreeing with it.

#include <optional>
#include <string>
#include <string_view>

namespace zv_test {

// No value for text that is not standard, padded base64.
inline std::optional<std::string> base64_decode(std::string_view text) {
    static constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out;
    unsigned bits = 0;
    int count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '=') {
            if (text.size() - i > 2 || text.find_first_not_of('=', i) != std::string_view::npos) return std::nullopt;
            break;
        }
        const auto v = kAlphabet.find(text[i]);
        if (v == std::string_view::npos) return std::nullopt;
        bits = (bits << 6) | static_cast<unsigned>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<char>((bits >> count) & 0xFF));
        }
    }
    return out;
}

}  // namespace zv_test
