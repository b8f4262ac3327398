#include "zv_core/server/phone_text.hpp"

#include <algorithm>

#include "zv_core/text/text.hpp"

namespace zv_core {

namespace {

// C0 and C1 controls and DEL: they have no business in a text a person
// reads and copies, and some of them move or hide what comes after them.
bool dropped(char32_t c) {
    if (c == U'\n' || c == U'\t') return false;
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

}  // namespace

PhoneText clean_phone_text(std::string_view body) {
    if (!utf8_valid(body)) return {{}, PhoneText::Problem::bad_encoding};
    std::u32string kept = utf8_decode(body);
    std::erase_if(kept, dropped);
    if (std::all_of(kept.begin(), kept.end(), is_unicode_space)) return {{}, PhoneText::Problem::empty};
    return {utf8_encode(kept), PhoneText::Problem::none};
}

}  // namespace zv_core
