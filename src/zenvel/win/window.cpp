// The top-level window and its page: classes, messages, scrolling, size.
#include <dwmapi.h>

#include <algorithm>
#include <functional>

#include "deck_ui/palette.hpp"
#include "deck_ui/scale_rule.hpp"
#include "deck_ui/win/controls.hpp"
#include "deck_ui/win/gdi.hpp"
#include "deck_ui/win/log_view.hpp"
#include "zenvel/view/app_title.hpp"
#include "zenvel/win/body.hpp"
#include "zenvel/win/messages.hpp"
#include "zenvel/win/qr_area.hpp"
#include "zenvel/win/resource_ids.h"
#include "zenvel/win/roles.hpp"
#include "zenvel/win/shell.hpp"
#include "zv_core/settings/settings.hpp"
#include "zv_core/text/win_text.hpp"

namespace zenvel_win {

using deck_ui::px;
using deck_ui::win::rgb;

namespace {

constexpr wchar_t PAGE_CLASS[] = L"OsterlinZenvelPCPage";
constexpr DWORD WINDOW_STYLE = WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_CLIPCHILDREN;
constexpr int WANT_W = 860, WANT_H = 880;
// Windows 10 20H1 and later; older ones ignore it.
constexpr DWORD DARK_TITLE_BAR = 20;

HICON app_icon(int size) {
    return static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_APP), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
}

void register_classes(WNDPROC window_proc, WNDPROC page_proc) {
    static bool registered = false;
    if (registered) return;
    registered = true;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = window_proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hIcon = app_icon(GetSystemMetrics(SM_CXICON));
    wc.hIconSm = app_icon(GetSystemMetrics(SM_CXSMICON));
    wc.lpszClassName = WINDOW_CLASS;
    RegisterClassExW(&wc);
    WNDCLASSEXW page{};
    page.cbSize = sizeof(page);
    page.lpfnWndProc = page_proc;
    page.hInstance = GetModuleHandleW(nullptr);
    page.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    page.lpszClassName = PAGE_CLASS;
    RegisterClassExW(&page);
}

RECT work_area(HWND window) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &info);
    return info.rcWork;
}

// The window's outer size for a client area of w × h.
SIZE outer_size(HWND window, int w, int h) {
    RECT r{0, 0, w, h};
    AdjustWindowRectExForDpi(&r, WINDOW_STYLE, FALSE, 0, GetDpiForWindow(window));
    return {r.right - r.left, r.bottom - r.top};
}

}  // namespace

Shell::Shell() {
    // Zoom first: every size taken later depends on it.
    deck_ui::scale().set_zoom(zv_core::load_settings().zoom);
    deck_ui::scale().set_screen_dpi(GetDpiForSystem());
    register_classes(window_proc, page_proc);
    const std::wstring title = zv_core::platform::widen(zenvel::app_title());
    window_ = CreateWindowExW(0, WINDOW_CLASS, title.c_str(), WINDOW_STYLE, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, GetModuleHandleW(nullptr), this);
    // The screen the window opened on may have its own scale.
    deck_ui::scale().set_screen_dpi(GetDpiForWindow(window_));
    const BOOL dark = TRUE;
    DwmSetWindowAttribute(window_, DARK_TITLE_BAR, &dark, sizeof(dark));
    page_ = CreateWindowExW(WS_EX_CONTROLPARENT, PAGE_CLASS, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0,
                            window_, nullptr, GetModuleHandleW(nullptr), this);
    log_ = deck_ui::win::make_log(page_, role::log);
    fit_window(true);
}

Shell::~Shell() {
    app_.reset();
    stop_tray();
    if (window_) DestroyWindow(window_);
}

namespace {

// The shell a window was made for: handed in at creation, kept with the
// window.
Shell* shell_of(HWND hwnd, UINT msg, LPARAM lp) {
    if (msg == WM_NCCREATE)
        SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams));
    return reinterpret_cast<Shell*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

}  // namespace

LRESULT CALLBACK Shell::window_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    Shell* shell = shell_of(hwnd, msg, lp);
    if (!shell || !shell->window_) return DefWindowProcW(hwnd, msg, wp, lp);
    return shell->guarded([&] { return shell->on_window(msg, wp, lp); });
}

LRESULT CALLBACK Shell::page_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    Shell* shell = shell_of(hwnd, msg, lp);
    if (!shell || !shell->page_) return DefWindowProcW(hwnd, msg, wp, lp);
    return shell->guarded([&] { return shell->on_page(msg, wp, lp); });
}

LRESULT Shell::guarded(const std::function<LRESULT()>& handle) {
    // Nothing may leave a window procedure: Windows would unwind through
    // its own frames. What went wrong goes to the log instead.
    try {
        return handle();
    } catch (const std::exception& e) {
        if (log_) deck_ui::win::log_write(log_, std::string("出錯了：") + e.what(), deck_ui::LogTag::err);
    }
    return 0;
}

LRESULT Shell::on_window(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_SIZE:
        // A minimised window keeps its layout and scroll position.
        if (wp != SIZE_MINIMIZED) relayout();
        return 0;
    case WM_ACTIVATE:
        // The control that had the keyboard gets it back, as in a dialog.
        if (LOWORD(wp) == WA_INACTIVE) {
            HWND focus = GetFocus();
            if (focus && GetParent(focus) == page_) focus_role_ = GetDlgCtrlID(focus);
        } else {
            restore_focus();
        }
        return 0;
    case WM_ENDSESSION:
        // Windows ends the program at sign-out: it ends the way Quit does,
        // so a locked share does not come back at its address.
        if (wp && app_) app().quit();
        return 0;
    case WM_GETMINMAXINFO: {
        const RECT work = work_area(window_);
        const SIZE least = outer_size(window_, px(760), std::min<int>(px(660), work.bottom - work.top - 120));
        reinterpret_cast<MINMAXINFO*>(lp)->ptMinTrackSize = {least.cx, least.cy};
        return 0;
    }
    case WM_VSCROLL: {
        SCROLLINFO info{sizeof(info), SIF_ALL};
        GetScrollInfo(window_, SB_VERT, &info);
        const int line = px(40);
        int to = scroll_;
        switch (LOWORD(wp)) {
        case SB_LINEUP: to -= line; break;
        case SB_LINEDOWN: to += line; break;
        case SB_PAGEUP: to -= static_cast<int>(info.nPage); break;
        case SB_PAGEDOWN: to += static_cast<int>(info.nPage); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: to = info.nTrackPos; break;
        case SB_TOP: to = 0; break;
        case SB_BOTTOM: to = content_h_; break;
        }
        scroll_to(to);
        return 0;
    }
    case WM_MOUSEWHEEL:
        scroll_to(scroll_ - GET_WHEEL_DELTA_WPARAM(wp) * px(40) / WHEEL_DELTA);
        return 0;
    case WM_ERASEBKGND: {
        RECT r;
        GetClientRect(window_, &r);
        deck_ui::win::fill(reinterpret_cast<HDC>(wp), r, rgb(deck_ui::BG));
        return 1;
    }
    case WM_TIMER:
        on_timer(wp);
        return 0;
    case MSG_POLL:
        // Through the pump, which waits while a dialog of the controller is
        // open: the command then runs once the question is answered.
        if (app_) app().pump();
        return 0;
    case WM_CLOSE:
        // The controller decides: quit, or go on in the notification area.
        if (app_) app().on_close();
        return 0;
    case WM_DPICHANGED:
        dpi_changed(HIWORD(wp), *reinterpret_cast<const RECT*>(lp));
        return 0;
    case WM_COMMAND:
        // Enter and Esc outside any control ask the window for OK and
        // Cancel; it has neither.
        return 0;
    }
    return DefWindowProcW(window_, msg, wp, lp);
}

LRESULT Shell::on_page(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_PAINT:
        paint_page();
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_DRAWITEM: {
        const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
        if (item.CtlID == role::lbl_qr)
            paint_qr(item, qr_);
        else
            deck_ui::win::draw_item(item);
        return TRUE;
    }
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lp);
        if (header->code == NM_CUSTOMDRAW) return deck_ui::win::custom_draw(*reinterpret_cast<NMCUSTOMDRAW*>(lp));
        break;
    }
    case WM_CTLCOLORLISTBOX:
        return reinterpret_cast<LRESULT>(deck_ui::win::list_colours(reinterpret_cast<HDC>(wp)));
    case WM_COMMAND: {
        const int code = HIWORD(wp);
        auto* control = reinterpret_cast<HWND>(lp);
        if (!control) return 0;
        // The list draws its new choice itself, in the system's colours.
        if (code == CBN_SELCHANGE || code == CBN_CLOSEUP) InvalidateRect(control, nullptr, FALSE);
        // An owner-drawn button reports a quick second press as a double
        // click; it is a press like the first.
        if (code == BN_CLICKED || code == BN_DOUBLECLICKED || code == CBN_SELCHANGE) {
            const bool checked = SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED;
            const int as = code == BN_DOUBLECLICKED ? BN_CLICKED : code;
            PostMessageW(page_, MSG_COMMAND, MAKEWPARAM(LOWORD(wp), as), checked ? 1 : 0);
        }
        return 0;
    }
    case MSG_COMMAND:
        on_command(LOWORD(wp), HIWORD(wp), lp != 0);
        return 0;
    }
    return DefWindowProcW(page_, msg, wp, lp);
}

void Shell::relayout() {
    if (laying_out_ || !page_ || !c_.btn_run || IsIconic(window_)) return;
    laying_out_ = true;
    const RECT qr_card = c_.qr_card, pool_card = c_.pool_card;
    const std::vector<Rule> rules = c_.rules;
    // Showing or hiding the scroll bar changes the width: then once more.
    for (int pass = 0; pass < 2; ++pass) {
        RECT before;
        GetClientRect(window_, &before);
        content_h_ = lay_out(c_, log_, before.right, before.bottom);
        const int page_h = std::max<int>(before.bottom, content_h_);
        scroll_ = std::clamp<int>(scroll_, 0, page_h - before.bottom);
        MoveWindow(page_, 0, -scroll_, before.right, page_h, TRUE);
        SCROLLINFO info{sizeof(info), SIF_RANGE | SIF_PAGE | SIF_POS, 0, content_h_ - 1,
                        static_cast<UINT>(before.bottom), scroll_};
        SetScrollInfo(window_, SB_VERT, &info, TRUE);
        RECT after;
        GetClientRect(window_, &after);
        if (after.right == before.right) break;
    }
    // The page paints only the cards and the rules; the controls paint
    // themselves where they moved or changed.
    if (!EqualRect(&qr_card, &c_.qr_card) || !EqualRect(&pool_card, &c_.pool_card) || rules != c_.rules)
        InvalidateRect(page_, nullptr, TRUE);
    laying_out_ = false;
}

void Shell::restore_focus() {
    HWND again = focus_role_ ? GetDlgItem(page_, focus_role_) : nullptr;
    if (!again || !IsWindowEnabled(again) || !IsWindowVisible(again)) again = c_.btn_run;
    if (again) SetFocus(again);
}

void Shell::reveal_focus() {
    HWND focus = GetFocus();
    if (!focus || GetParent(focus) != page_) return;
    RECT r, client;
    GetWindowRect(focus, &r);
    MapWindowPoints(HWND_DESKTOP, page_, reinterpret_cast<POINT*>(&r), 2);
    GetClientRect(window_, &client);
    // Page coordinates: the view shows scroll_ .. scroll_ + client height.
    const int margin = px(8);
    if (r.top - margin < scroll_)
        scroll_to(r.top - margin);
    else if (r.bottom + margin > scroll_ + client.bottom)
        scroll_to(r.bottom + margin - client.bottom);
}

void Shell::scroll_to(int position) {
    RECT r;
    GetClientRect(window_, &r);
    const int to = std::clamp(position, 0, std::max<int>(0, content_h_ - r.bottom));
    if (to == scroll_) return;
    scroll_ = to;
    SetScrollPos(window_, SB_VERT, scroll_, TRUE);
    SetWindowPos(page_, nullptr, 0, -scroll_, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Shell::paint_page() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(page_, &ps);
    deck_ui::win::fill(dc, ps.rcPaint, rgb(deck_ui::BG));
    deck_ui::win::fill(dc, c_.qr_card, rgb(deck_ui::CARD));
    deck_ui::win::fill(dc, c_.pool_card, rgb(deck_ui::CARD));
    for (const Rule& rule : c_.rules)
        if (rule.x2 > rule.x1) deck_ui::win::fill(dc, {rule.x1, rule.y, rule.x2, rule.y + 1}, rgb(deck_ui::LINE));
    EndPaint(page_, &ps);
}

void Shell::fit_window(bool centre) {
    const RECT work = work_area(window_);
    const int work_w = work.right - work.left, work_h = work.bottom - work.top;
    // A screen too low for the window draws it smaller for this run only;
    // the user's zoom stays.
    if (centre) deck_ui::scale().set_fit(1.0);
    if (centre && px(WANT_H) > work_h - 120)
        deck_ui::scale().set_fit(static_cast<double>(work_h - 120) / px(WANT_H));
    const SIZE outer = outer_size(window_, std::min(px(WANT_W), work_w - 40), std::min(px(WANT_H), work_h - 80));
    RECT now;
    GetWindowRect(window_, &now);
    int x = (work_w - outer.cx) / 2 + work.left;
    int y = std::max<int>(work.top, work.top + (work_h - outer.cy) / 2 - 30);
    if (!centre) {
        x = std::clamp<int>(now.left, work.left, std::max<int>(work.left, work.right - outer.cx));
        y = std::clamp<int>(now.top, work.top, std::max<int>(work.top, work.bottom - outer.cy));
    }
    SetWindowPos(window_, nullptr, x, y, outer.cx, outer.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace zenvel_win
