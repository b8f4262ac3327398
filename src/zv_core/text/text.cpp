/*
 * Checks, decodes, encodes, lower-cases and percent-encodes UTF-8 text. Validation and decoding
 * rest on the same sequence check, so text that passes utf8_valid comes through a decode and
 * encode unchanged. Invalid input is not an error in the decoder: it turns into U+FFFD, and the
 * encoder does the same for values that are not Unicode scalar values. Lower-casing comes in two
 * kinds, one that touches only ASCII bytes and one that works on decoded code points.
 */
#include "zv_core/text/text.hpp"

#include <algorithm>
#include <array>

namespace zv_core {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Length of the valid UTF-8 sequence starting at s[i], or 0 when the bytes
// there are not one (the caller then replaces the maximal invalid subpart).
std::size_t valid_sequence(std::string_view s, std::size_t i, char32_t& out, std::size_t& bad_len) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    // Counts the bytes that still formed a possible start, so the caller skips just those. In E2
    // 82 41 it reaches 2: the decoder writes one U+FFFD and then reads 41 as "A".
    bad_len = 1;
    if (c < 0x80) {
        out = c;
        return 1;
    }
    std::size_t need;
    // Bounds for the second byte only, narrowed by some lead bytes. E0 and F0 raise the lower one
    // to refuse overlong forms such as E0 80 80. ED lowers the upper one to keep out surrogates,
    // and F4 to stay within U+10FFFF.
    unsigned char lo = 0x80, hi = 0xBF;
    // C0 and C1 could only begin overlong forms of ASCII, so they fall through to the invalid
    // case.
    if (c >= 0xC2 && c <= 0xDF) {
        need = 1;
        out = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        need = 2;
        out = c & 0x0F;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        need = 3;
        out = c & 0x07;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    for (std::size_t k = 1; k <= need; ++k) {
        // A sequence cut off by the end of the text is invalid, and bad_len then covers what is
        // left of it.
        if (i + k >= s.size()) return 0;
        const unsigned char t = b(i + k);
        const unsigned char min = k == 1 ? lo : 0x80;
        const unsigned char max = k == 1 ? hi : 0xBF;
        if (t < min || t > max) return 0;
        out = (out << 6) | (t & 0x3F);
        bad_len = k + 1;
    }
    return need + 1;
}

}  // namespace

std::u32string utf8_decode(std::string_view s) {
    std::u32string out;
    // A byte yields at most one code point, so this is enough for any input.
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        char32_t cp = 0;
        std::size_t bad_len = 1;
        const std::size_t n = valid_sequence(s, i, cp, bad_len);
        if (n == 0) {
            out.push_back(kReplacement);
            i += bad_len;
        } else {
            out.push_back(cp);
            i += n;
        }
    }
    return out;
}

std::string utf8_encode(std::u32string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char32_t c : s) {
        // Surrogates and values past U+10FFFF have no UTF-8 form.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            // U+20AC splits into 2, 02 and 2C in hex, giving E2 82 AC.
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::string utf8_sanitize(std::string_view s) {
    return utf8_encode(utf8_decode(s));
}

std::string path_utf8(const std::filesystem::path& p) {
    return native_utf8(p.native());
}

bool utf8_valid(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        if (static_cast<unsigned char>(s[i]) < 0x80) {  // most names are mostly ASCII
            ++i;
            continue;
        }
        char32_t cp = 0;
        std::size_t bad_len = 1;
        const std::size_t n = valid_sequence(s, i, cp, bad_len);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

namespace {

char ascii_lower_char(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::string ascii_lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = ascii_lower_char(c);
    return out;
}

bool ascii_iequals(std::string_view a, std::string_view b) {
    // The size test must come first, as std::equal reads as many characters from b as a holds.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return ascii_lower_char(x) == ascii_lower_char(y);
           });
}

bool ascii_iends_with(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && ascii_iequals(s.substr(s.size() - suffix.size()), suffix);
}

namespace {

// Maps one code point to one code point by range arithmetic, and returns anything outside the
// listed ranges as it is.
char32_t lower_code_point(char32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    // 0xD7 is the multiplication sign, and adding 32 would turn it into the division sign.
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 32;  // Latin-1
    if (c >= 0x100 && c <= 0x17F) {                           // Latin Extended-A
        // The even rule below would give 0x131, the dotless i.
        if (c == 0x130) return 'i';
        // Here and in the next range capitals are the odd ones, as in 0x139 to 0x13A, while in the
        // rest of the block they are even.
        if (c >= 0x139 && c <= 0x148) return (c % 2 == 1) ? c + 1 : c;
        if (c >= 0x179 && c <= 0x17E) return (c % 2 == 1) ? c + 1 : c;
        // The small form of this letter lies back in Latin-1.
        if (c == 0x178) return 0xFF;
        // Small letters with no capital partner in this block; 0x138 is even and would otherwise
        // change.
        if (c == 0x138 || c == 0x149 || c == 0x17F) return c;
        return (c % 2 == 0) ? c + 1 : c;
    }
    // 0x3A2 is an unassigned gap among the capitals.
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;  // Greek
    if (c >= 0x410 && c <= 0x42F) return c + 32;                // Cyrillic
    // These capitals sit 80 below their small forms: 0x401 becomes 0x451.
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    if (c >= 0xFF21 && c <= 0xFF3A) return c + 32;  // full-width Latin
    return c;
}

}  // namespace

// The result can differ in byte length from the input, since 0x130 shrinks from two bytes to one
// and invalid bytes become U+FFFD, so offsets into one do not fit the other.
std::string lower_text(std::string_view s) {
    std::u32string cps = utf8_decode(s);
    for (char32_t& c : cps) c = lower_code_point(c);
    return utf8_encode(cps);
}

bool is_unicode_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// Works byte by byte, so a letter outside ASCII becomes several escapes: C3 A9 is written %C3%A9.
// ASCII letters and digits stay as they are, as do the characters in keep, but a zero byte is
// escaped even when keep holds one.
std::string percent_encode(std::string_view bytes, std::string_view keep) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           (c != 0 && keep.find(ch) != std::string_view::npos);
        if (plain) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        }
    }
    return out;
}

}  // namespace zv_core
