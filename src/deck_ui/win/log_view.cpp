#include "deck_ui/win/log_view.hpp"

#include <commctrl.h>
#include <richedit.h>
#include <uxtheme.h>

#include "deck_ui/palette.hpp"
#include "deck_ui/scale_rule.hpp"
#include "deck_ui/win/fonts.hpp"
#include "deck_ui/win/gdi.hpp"
#include "zv_core/text/win_text.hpp"

namespace deck_ui::win {

using zv_core::platform::widen;

namespace {

constexpr int LOG_POINTS = 9;
constexpr UINT_PTR LOG_SUBCLASS_ID = 2;

CHARFORMAT2W format(COLORREF colour) {
    CHARFORMAT2W cf{};
    cf.cbSize = sizeof(cf);
    // Bold is given as off explicitly: left out, the box may keep it on.
    cf.dwMask = CFM_COLOR | CFM_FACE | CFM_SIZE | CFM_BOLD | CFM_CHARSET;
    cf.crTextColor = colour;
    cf.yHeight = scale().points(LOG_POINTS) * 20;  // twips
    cf.bCharSet = DEFAULT_CHARSET;
    wcsncpy(cf.szFaceName, mono_family(), LF_FACESIZE - 1);
    return cf;
}

// The text's margins inside the box.
void set_margins(HWND log) {
    RECT r;
    GetClientRect(log, &r);
    r.left += scale().px(10);
    r.top += scale().px(8);
    r.right -= scale().px(10);
    r.bottom -= scale().px(8);
    SendMessageW(log, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&r));
}

// A read-only box still asks for Tab and Enter; the window's keyboard
// navigation needs them, so it is told no.
LRESULT CALLBACK log_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
    if (msg == WM_GETDLGCODE) {
        LRESULT code = DefSubclassProc(hwnd, msg, wp, lp);
        return code & ~(DLGC_WANTTAB | DLGC_WANTALLKEYS | DLGC_WANTMESSAGE);
    }
    if (msg == WM_SIZE) {
        LRESULT result = DefSubclassProc(hwnd, msg, wp, lp);
        set_margins(hwnd);
        return result;
    }
    if (msg == WM_NCDESTROY) RemoveWindowSubclass(hwnd, log_proc, LOG_SUBCLASS_ID);
    return DefSubclassProc(hwnd, msg, wp, lp);
}

void scroll_to_end(HWND log) {
    SendMessageW(log, WM_VSCROLL, SB_BOTTOM, 0);
}

}  // namespace

bool load_rich_edit() {
    return LoadLibraryW(L"Msftedit.dll") != nullptr;
}

HWND make_log(HWND parent, int id) {
    HWND log = CreateWindowExW(0, MSFTEDIT_CLASS, L"",
                               WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | ES_MULTILINE | ES_READONLY |
                                   ES_AUTOVSCROLL | ES_NOHIDESEL,
                               0, 0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr,
                               nullptr);
    if (!log) return nullptr;
    SetWindowSubclass(log, log_proc, LOG_SUBCLASS_ID, 0);
    // The log is never trimmed; the box's default limit would drop new
    // lines after some 30,000 characters.
    SendMessageW(log, EM_EXLIMITTEXT, 0, 0x7FFFFFFE);
    SendMessageW(log, EM_SETBKGNDCOLOR, 0, static_cast<LPARAM>(rgb(LOG_BG)));
    // The system's dark scroll bar where it has one.
    SetWindowTheme(log, L"DarkMode_Explorer", nullptr);
    log_restyle(log);
    return log;
}

void log_write(HWND log, std::string_view text, LogTag tag) {
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    const bool first = GetWindowTextLengthW(log) == 0;
    std::wstring line = (first ? L"" : L"\r") + widen(text);
    SendMessageW(log, EM_SETSEL, static_cast<WPARAM>(-1), -1);
    CHARFORMAT2W cf = format(rgb(tag_hex(tag)));
    SendMessageW(log, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
    SendMessageW(log, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(line.c_str()));
    scroll_to_end(log);
}

void log_restyle(HWND log) {
    CHARFORMAT2W cf = format(rgb(TEXT_FAINT));
    SendMessageW(log, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&cf));
    set_margins(log);
    scroll_to_end(log);
}

}  // namespace deck_ui::win
