// The icon on the Win32 shell. A thread of its own owns a hidden top-level
// window and its message loop, so clicks and the menu work while the GUI
// thread is busy; the GUI thread only changes the icon, shows balloons and
// stops it. The thread's state is shared with the Tray, so a Tray that gave
// up waiting for a hung thread can go while the thread still runs.
#include "tray_icon/tray_win.hpp"

#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "tray_icon/icon_shape.hpp"
#include "zv_core/text/win_text.hpp"

namespace tray_icon {

namespace {

constexpr UINT ICON_ID = 1;
constexpr DWORD INFO_NOSOUND = NIIF_INFO | NIIF_NOSOUND;  // 17
constexpr UINT MENU_FLAGS = TPM_RIGHTBUTTON | TPM_BOTTOMALIGN | TPM_NONOTIFY | TPM_RETURNCMD;  // 418
constexpr UINT TEXT_FLAGS = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP;                // 293
constexpr auto STOP_WAIT = std::chrono::seconds(3);

// Copies into a fixed field; the text was already cut to fit.
template <std::size_t N>
void put(wchar_t (&field)[N], const std::u16string& text) {
    const std::size_t n = std::min(text.size(), N - 1);
    std::copy_n(text.begin(), n, field);
    field[n] = L'\0';
}

}  // namespace

struct Tray::State {
    std::string tip;
    std::vector<MenuItem> menu;
    EventFn on_event;
    UINT tb_created = 0;

    std::atomic<HWND> hwnd{nullptr};
    std::mutex lock;  // the icon handle and the tooltip
    HICON hicon = nullptr;

    std::mutex signal;
    std::condition_variable changed;
    bool ready = false;
    bool ended = false;
    bool ok = false;

    NOTIFYICONDATAW nid(HWND window, UINT flags) const {
        NOTIFYICONDATAW n{};
        n.cbSize = sizeof(n);
        n.hWnd = window;
        n.uID = ICON_ID;
        n.uFlags = flags;
        n.uCallbackMessage = MSG_TRAY;
        n.hIcon = hicon;
        put(n.szTip, utf16_cut(tip, TIP_UNITS));
        return n;
    }

    // Adds the icon with the current handle and tooltip, read under the
    // lock so that a re-add never uses an icon being replaced.
    bool add(HWND window) {
        std::lock_guard<std::mutex> guard(lock);
        NOTIFYICONDATAW n = nid(window, NIF_MESSAGE | NIF_ICON | NIF_TIP);
        const bool added = Shell_NotifyIconW(NIM_ADD, &n);
        n.uVersion = NOTIFYICON_VERSION_4;
        Shell_NotifyIconW(NIM_SETVERSION, &n);
        return added;
    }

    void report(bool& flag) {
        {
            std::lock_guard<std::mutex> guard(signal);
            flag = true;
        }
        changed.notify_all();
    }

    void popup(HWND window) {
        HMENU m = build_menu(menu);
        POINT at{};
        GetCursorPos(&at);
        SetForegroundWindow(window);
        const int chosen = int(TrackPopupMenu(m, MENU_FLAGS, at.x, at.y, 0, window, nullptr));
        PostMessageW(window, WM_NULL, 0, 0);
        DestroyMenu(m);
        if (chosen) on_event({Event::Kind::menu, chosen});
    }

    LRESULT handle(HWND window, UINT msg, WPARAM wp, LPARAM lp) {
        if (msg == MSG_TRAY) {
            const UINT event = LOWORD(lp);
            // A balloon tells of something in the window: a click on it
            // opens it, as one on the icon does.
            if (event == WM_LBUTTONUP || event == WM_LBUTTONDBLCLK || event == NIN_BALLOONUSERCLICK)
                on_event({Event::Kind::click});
            else if (event == WM_RBUTTONUP)
                popup(window);
            return 0;
        }
        if (msg == MSG_SHOW) {
            on_event({Event::Kind::show});
            return 0;
        }
        if (msg == MSG_QUIT) {
            on_event({Event::Kind::quit});
            return 0;
        }
        if (msg == tb_created && tb_created != 0) {
            add(window);  // Explorer started again: the icon comes back
            return 0;
        }
        if (msg == WM_CLOSE) {
            DestroyWindow(window);
            return 0;
        }
        if (msg == WM_DESTROY) {
            NOTIFYICONDATAW n{};
            n.cbSize = sizeof(n);
            n.hWnd = window;
            n.uID = ICON_ID;
            Shell_NotifyIconW(NIM_DELETE, &n);
            PostQuitMessage(0);
            return 0;
        }
        return DefWindowProcW(window, msg, wp, lp);
    }

    static LRESULT CALLBACK proc(HWND window, UINT msg, WPARAM wp, LPARAM lp) {
        auto* self = reinterpret_cast<State*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (!self) return DefWindowProcW(window, msg, wp, lp);
        try {
            return self->handle(window, msg, wp, lp);
        } catch (...) {
            // Nothing may leave a window procedure, a failing callback
            // included.
            return DefWindowProcW(window, msg, wp, lp);
        }
    }

    void run() {
        HINSTANCE module = GetModuleHandleW(nullptr);
        WNDCLASSW wc{};
        wc.lpfnWndProc = &State::proc;
        wc.hInstance = module;
        wc.lpszClassName = CLASS_NAME;
        RegisterClassW(&wc);  // already registered by an earlier icon: fine
        // A hidden top-level window rather than a message-only one, so that
        // another process finds it by class.
        HWND window = CreateWindowExW(0, CLASS_NAME, CLASS_NAME, 0, 0, 0, 0, 0, nullptr, nullptr, module, nullptr);
        if (!window) {
            report(ready);
            report(ended);
            return;
        }
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        // A copy started without elevation may still wake an elevated one.
        ChangeWindowMessageFilterEx(window, MSG_SHOW, MSGFLT_ALLOW, nullptr);
        // The installer may run at another integrity level than the
        // program; ending the program is all it can ask for.
        ChangeWindowMessageFilterEx(window, MSG_QUIT, MSGFLT_ALLOW, nullptr);
        {
            std::lock_guard<std::mutex> guard(lock);
            hicon = make_icon("..", "#d4a94a", "#1a1a20");
        }
        hwnd = window;
        ok = add(window);
        report(ready);
        MSG m;
        while (GetMessageW(&m, nullptr, 0, 0) > 0) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
        report(ended);
    }
};

Tray::Tray(std::string tip, std::vector<MenuItem> menu, EventFn on_event) : st_(std::make_shared<State>()) {
    st_->tip = std::move(tip);
    st_->menu = std::move(menu);
    st_->on_event = std::move(on_event);
    st_->tb_created = RegisterWindowMessageW(L"TaskbarCreated");
}

Tray::~Tray() {
    stop();
}

bool Tray::start(std::chrono::milliseconds timeout) {
    try {
        // The thread keeps the state alive; it never keeps the process.
        std::thread([st = st_] { st->run(); }).detach();
    } catch (const std::system_error&) {
        return false;
    }
    std::unique_lock<std::mutex> guard(st_->signal);
    st_->changed.wait_for(guard, timeout, [this] { return st_->ready; });
    return st_->ready && st_->ok;
}

bool Tray::set_icon(const std::string& text, const std::string& bg, const std::string& fg, const std::string& tip) {
    const HWND window = st_->hwnd;
    if (!window) return false;
    std::lock_guard<std::mutex> guard(st_->lock);
    HICON old = st_->hicon;
    st_->hicon = make_icon(text, bg, fg);
    if (!tip.empty()) st_->tip = tip;
    NOTIFYICONDATAW n = st_->nid(window, NIF_ICON | NIF_TIP);
    const bool changed = Shell_NotifyIconW(NIM_MODIFY, &n);
    if (old) DestroyIcon(old);
    return changed;
}

bool Tray::balloon(const std::string& title, const std::string& text) {
    const HWND window = st_->hwnd;
    if (!window) return false;
    NOTIFYICONDATAW n{};
    n.cbSize = sizeof(n);
    n.hWnd = window;
    n.uID = ICON_ID;
    n.uFlags = NIF_INFO;
    put(n.szInfoTitle, utf16_cut(title, INFO_TITLE_UNITS));
    put(n.szInfo, utf16_cut(text, INFO_UNITS));
    n.dwInfoFlags = INFO_NOSOUND;
    return Shell_NotifyIconW(NIM_MODIFY, &n);
}

void Tray::stop() {
    if (const HWND window = st_->hwnd.exchange(nullptr)) {
        PostMessageW(window, WM_CLOSE, 0, 0);
        std::unique_lock<std::mutex> guard(st_->signal);
        st_->changed.wait_for(guard, STOP_WAIT, [this] { return st_->ended; });
    }
    std::lock_guard<std::mutex> guard(st_->lock);
    if (st_->hicon) {
        DestroyIcon(st_->hicon);
        st_->hicon = nullptr;
    }
}

bool wake_existing() {
    HWND first = FindWindowW(CLASS_NAME, nullptr);
    if (!first) return false;
    // This copy was just started by the user, so it may bring a window to
    // the front; it hands that right on to the first copy.
    DWORD first_process = 0;
    GetWindowThreadProcessId(first, &first_process);
    AllowSetForegroundWindow(first_process);
    PostMessageW(first, MSG_SHOW, 0, 0);
    return true;
}

HMENU build_menu(const std::vector<MenuItem>& menu) {
    HMENU m = CreatePopupMenu();
    for (const MenuItem& item : menu) {
        if (item.id == 0)
            AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
        else
            AppendMenuW(m, MF_STRING, UINT_PTR(item.id), zv_core::platform::widen(item.label).c_str());
    }
    return m;
}

HICON make_icon(const std::string& text, const std::string& bg, const std::string& fg, int size) {
    if (size <= 0) size = std::max(16, GetSystemMetrics(SM_CXSMICON));
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);

    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = size;
    bi.bmiHeader.biHeight = -size;  // top-down
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP colour = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!colour || !bits) {
        DeleteDC(dc);
        ReleaseDC(nullptr, screen);
        return nullptr;
    }
    HGDIOBJ old_bitmap = SelectObject(dc, colour);
    auto* px = static_cast<std::uint32_t*>(bits);

    const int rad = corner_radius(size);
    const Rgb back = rgb_of(bg);
    const std::uint32_t fill = (std::uint32_t(back.r) << 16) | (std::uint32_t(back.g) << 8) | back.b;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) px[y * size + x] = is_corner(x, y, size, rad) ? 0 : fill;
    GdiFlush();

    HFONT font = CreateFontW(-font_height(size, text), 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, L"Arial");
    HGDIOBJ old_font = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    const Rgb ink = rgb_of(fg);
    SetTextColor(dc, RGB(ink.r, ink.g, ink.b));
    RECT box{0, 0, size, size + 1};
    const std::wstring wtext = zv_core::platform::widen(text);
    DrawTextW(dc, wtext.c_str(), -1, &box, TEXT_FLAGS);
    GdiFlush();

    // Text drawing leaves alpha at 0: every pixel but the bare corners
    // becomes opaque, text over a corner included.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            std::uint32_t& p = px[y * size + x];
            if (p != 0 || !is_corner(x, y, size, rad)) p |= 0xFF000000u;
        }

    SelectObject(dc, old_font);
    DeleteObject(font);
    SelectObject(dc, old_bitmap);

    HBITMAP mask = CreateBitmap(size, size, 1, 1, nullptr);
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmMask = mask;
    info.hbmColor = colour;
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(mask);
    DeleteObject(colour);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return icon;
}

}  // namespace tray_icon
