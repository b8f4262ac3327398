#include "zv_core/text/utf16.hpp"

#include "zv_core/text/text.hpp"

namespace zv_core {

std::u16string utf8_to_utf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    for (char32_t c : utf8_decode(s)) {
        if (c < 0x10000) {
            out.push_back(static_cast<char16_t>(c));
        } else {
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        }
    }
    return out;
}

std::string utf16_to_utf8(std::u16string_view s) {
    std::u32string cps;
    cps.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char16_t c = s[i];
        const bool high = c >= 0xD800 && c <= 0xDBFF;
        const bool low_next = i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF;
        if (high && low_next) {
            cps.push_back(0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (s[i + 1] - 0xDC00));
            ++i;
        } else {
            cps.push_back(c);  // a lone surrogate is replaced by utf8_encode
        }
    }
    return utf8_encode(cps);
}

std::string utf16le_bytes(std::string_view s) {
    std::string out;
    for (char16_t unit : utf8_to_utf16(s)) {
        out.push_back(static_cast<char>(unit & 0xFF));
        out.push_back(static_cast<char>(unit >> 8));
    }
    return out;
}

}  // namespace zv_core
