/*
 * Hands out GDI fonts from one process-wide cache keyed by typeface choice, size and weight. The
 * first request picks an installed family for each list, and each font is then created on demand
 * at the current scale. The cache owns the handles, so callers must not delete them, and
 * drop_fonts() makes those handed out earlier invalid.
 */
#include "deck_ui/win/fonts.hpp"

#include <map>
#include <string>
#include <tuple>

#include "deck_ui/scale_rule.hpp"
#include "deck_ui/win/dwrite_text.hpp"
#include "deck_ui/win/families.hpp"

namespace deck_ui::win {

namespace {

int CALLBACK found(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM seen) {
    *reinterpret_cast<bool*>(seen) = true;
    // Zero ends the enumeration: one match is enough.
    return 0;
}

bool has_family(HDC dc, const wchar_t* family) {
    LOGFONTW query{};
    // Matches the family whatever character sets it has.
    query.lfCharSet = DEFAULT_CHARSET;
    // Copies at most one character less than the field holds; the zeroed struct supplies the
    // closing null.
    wcsncpy(query.lfFaceName, family, LF_FACESIZE - 1);
    bool seen = false;
    EnumFontFamiliesExW(dc, &query, found, reinterpret_cast<LPARAM>(&seen), 0);
    return seen;
}

template <std::size_t N>
std::wstring first_family(const wchar_t* const (&families)[N]) {
    HDC dc = GetDC(nullptr);
    std::wstring chosen;
    for (const wchar_t* family : families)
        if (has_family(dc, family)) {
            chosen = family;
            break;
        }
    ReleaseDC(nullptr, dc);
    return chosen;  // empty: the system's default face
}

struct Cache {
    std::map<std::tuple<bool, int, bool>, HFONT> fonts;  // mono, size, bold
    std::wstring ui, mono;
    // Stays set through clear(), since the installed families do not depend on the scale.
    bool chosen = false;

    ~Cache() { clear(); }

    void clear() {
        for (auto& [key, font] : fonts) DeleteObject(font);
        fonts.clear();
    }

    void choose() {
        if (chosen) return;
        ui = first_family(UI_FAMILIES);
        mono = first_family(MONO_FAMILIES);
        chosen = true;
    }

    HFONT get(bool is_mono, int size, bool bold) {
        choose();
        auto& slot = fonts[{is_mono, size, bold}];
        // A null slot is new or failed to be created before, so creation is tried again.
        if (slot) return slot;
        LOGFONTW lf{};
        // Points to pixels at the screen's dots per inch, as every toolkit
        // does; the zoom is already in the points.
        const double dpi = 96 * scale().screen();
        // A negative height asks for the character height without the internal leading. At a
        // screen factor of 1, 10 points give 13.33 and so -13.
        lf.lfHeight = -round_even(scale().points(size) * dpi / 72);
        lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
        lf.lfCharSet = DEFAULT_CHARSET;
        lf.lfQuality = CLEARTYPE_QUALITY;
        const std::wstring& face = is_mono ? mono : ui;
        wcsncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
        slot = CreateFontIndirectW(&lf);
        return slot;
    }
};

Cache& cache() {
    static Cache fonts;
    return fonts;
}

}  // namespace

HFONT ui_font(int size, bool bold) {
    return cache().get(false, size, bold);
}

HFONT mono_font(int size) {
    return cache().get(true, size, false);
}

void drop_fonts() {
    cache().clear();
    drop_text_formats();
}

const wchar_t* mono_family() {
    cache().choose();
    // The string is set once and lives in the static cache, so the pointer stays valid across
    // drop_fonts().
    return cache().mono.c_str();
}

}  // namespace deck_ui::win
