// What the controller asks of its views, on the Win32 window.
#include "zenvel/win/shell.hpp"

#include <cstring>

#include "deck_ui/scale_rule.hpp"
#include "deck_ui/win/controls.hpp"
#include "deck_ui/win/fonts.hpp"
#include "deck_ui/win/log_view.hpp"
#include "zenvel/win/body.hpp"
#include "zenvel/win/dialogs.hpp"
#include "zenvel/win/messages.hpp"
#include "zenvel/win/refresh.hpp"
#include "zenvel/win/roles.hpp"
#include "zv_core/text/win_text.hpp"

namespace zenvel_win {

namespace {

enum TimerId : UINT_PTR { PUMP_TIMER = 1, SECOND_TIMER, FIVE_SECOND_TIMER };

}  // namespace

// Until app_ is set here, on_timer and on_command drop what they receive. The reference returned
// stays owned by the shell.
zenvel::ZVApp& Shell::start(std::shared_ptr<zenvel::Ops> ops, zenvel::AppOptions options) {
    app_ = std::make_unique<zenvel::ZVApp>(*this, std::move(ops), std::move(options));
    ShowWindow(window_, SW_SHOW);
    UpdateWindow(window_);
    restore_focus();
    return *app_;
}

void Shell::build(const zenvel::BodyView& body) {
    // The control that had the keyboard gets it back in the new build.
    HWND focus = GetFocus();
    // Only a direct child of the page counts. Its role id is kept rather than its handle, because
    // the handle dies with the old controls below.
    const bool had_focus = focus && GetParent(focus) == page_;
    if (had_focus) focus_role_ = GetDlgCtrlID(focus);
    for (HWND control : c_.all) DestroyWindow(control);
    // built_factor_ starts at 0, so the first build comes through here too. The old controls are
    // already gone by now; the log survives the build and is restyled further down.
    if (built_factor_ != deck_ui::scale().factor()) {
        deck_ui::win::drop_fonts();
        built_factor_ = deck_ui::scale().factor();
    }
    // Every handle in the old c_ is dead by now, so nothing may use it between the destroy loop
    // and this assignment. The new build must contain the close_to_tray check box: at() below
    // throws without it.
    c_ = build_body(page_, body);
    // In Tab order the log comes after the check boxes, before the footer.
    SetWindowPos(log_, c_.options.at(zenvel::Option::close_to_tray), 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    deck_ui::win::log_restyle(log_);
    apply_timer(c_, body.timer);
    relayout();
    if (had_focus) restore_focus();
}

// qr_ is stored first because the QR area is drawn later, from WM_DRAWITEM, and apply_refresh asks
// for that repaint.
void Shell::refresh(const zenvel::RefreshView& view) {
    qr_ = view.qr;
    // What the QR area shows, for screen readers: the address or why none.
    deck_ui::win::set_text(c_.lbl_qr, view.qr.modules.side > 0 ? view.url : view.qr.text);
    apply_refresh(c_, view);
    relayout();
}

// The partial updates all end in relayout(), since a new text may wrap to another height or a row
// may come or go.
void Shell::show_timer(const zenvel::TimerView& timer) {
    apply_timer(c_, timer);
    relayout();
}

void Shell::show_summary(const zenvel::SummaryView& summary) {
    apply_summary(c_, summary);
    relayout();
}

void Shell::show_fw(const zenvel::FwView& fw) {
    apply_fw(c_, fw);
    relayout();
}

void Shell::show_transfers(const zenvel::TransfersView& transfers) {
    apply_transfers(c_, transfers);
    relayout();
}

// BM_SETCHECK raises no click, so setting the box from the controller does not come back as
// toggle_option. An option without a box is ignored.
void Shell::set_check(zenvel::Option option, bool value) {
    if (auto it = c_.options.find(option); it != c_.options.end())
        SendMessageW(it->second, BM_SETCHECK, value ? BST_CHECKED : BST_UNCHECKED, 0);
}

void Shell::log(const std::string& text, zenvel::LogTag tag) {
    deck_ui::win::log_write(log_, text, tag);
}

bool Shell::ask_yes_no(const std::string& title, const std::string& text) {
    return yes_no_box(window_, title, text);
}

void Shell::warn(const std::string& title, const std::string& text) {
    warning_box(window_, title, text);
}

void Shell::inform(const std::string& title, const std::string& text) {
    info_box(window_, title, text);
}

std::optional<std::string> Shell::ask_text(const std::string& title, const std::string& prompt) {
    return line_box(window_, title, prompt);
}

void Shell::set_clipboard(const std::string& text) {
    const std::wstring wide = zv_core::platform::widen(text);
    // Another program may hold the clipboard for a moment.
    bool open = false;
    // Ten tries 20 ms apart hold the GUI thread for about 200 ms at worst. After that the copy is
    // dropped and the clipboard keeps its old content.
    for (int tries = 0; tries < 10 && !(open = OpenClipboard(window_)); ++tries) Sleep(20);
    if (!open) return;
    EmptyClipboard();
    // The terminating null is part of CF_UNICODETEXT: "ab" takes (2 + 1) * 2 = 6 bytes.
    const std::size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        if (void* at = GlobalLock(memory)) {
            std::memcpy(at, wide.c_str(), bytes);
            GlobalUnlock(memory);
        }
        // The clipboard owns the memory once it took it.
        if (!SetClipboardData(CF_UNICODETEXT, memory)) GlobalFree(memory);
    }
    CloseClipboard();
}

// A minimised window still counts as visible to Windows, so this is true only after SW_HIDE, and
// false once the window is destroyed.
bool Shell::hidden() {
    return IsWindow(window_) && !IsWindowVisible(window_);
}

void Shell::show() {
    // Restoring comes before relayout(), which does nothing while the window is minimised.
    if (IsIconic(window_)) ShowWindow(window_, SW_RESTORE);
    ShowWindow(window_, SW_SHOW);
    SetForegroundWindow(window_);
    relayout();
}

void Shell::withdraw() {
    ShowWindow(window_, SW_HIDE);
}

bool Shell::start_tray(zenvel::TrayFn on_command) {
    // The icon's thread queues the command for the controller, then wakes
    // the GUI thread so it is handled at once rather than at the next pump.
    HWND window = window_;
    // The callback captures the window handle, not the shell, and posts rather than sends, so the
    // icon's thread never waits for the GUI thread. The command is queued before the post; the
    // other way round, the pump could run and find nothing.
    return tray_.start([on_command = std::move(on_command), window](zenvel::TrayCommand command) {
        on_command(command);
        PostMessageW(window, MSG_POLL, 0, 0);
    });
}

void Shell::set_icon(const zenvel::IconView& icon) {
    tray_.show(icon);
}

void Shell::balloon(const std::string& title, const std::string& text) {
    tray_.balloon(title, text);
}

void Shell::stop_tray() {
    tray_.stop();
}

// Without a callback the ticks arrive as WM_TIMER in on_window, which passes them to on_timer.
// Windows merges ticks that pile up while the thread is busy, so the number of calls is no measure
// of elapsed time.
void Shell::start_timers() {
    SetTimer(window_, PUMP_TIMER, 150, nullptr);
    SetTimer(window_, SECOND_TIMER, 1000, nullptr);
    SetTimer(window_, FIVE_SECOND_TIMER, 5000, nullptr);
}

void Shell::stop_timers() {
    for (UINT_PTR id : {PUMP_TIMER, SECOND_TIMER, FIVE_SECOND_TIMER}) KillTimer(window_, id);
}

// Only hides the window and ends the message loop; the destructor destroys the window afterwards.
void Shell::end_loop() {
    ShowWindow(window_, SW_HIDE);
    PostQuitMessage(0);
}

void Shell::on_timer(UINT_PTR id) {
    if (!app_) return;
    switch (id) {
    case PUMP_TIMER: app().pump(); break;
    case SECOND_TIMER: app().each_second(); break;
    case FIVE_SECOND_TIMER: app().each_five_seconds(); break;
    }
}

// Runs from a message the page posted to itself, so a handler may rebuild the controls, the
// pressed one included, without returning into a destroyed button.
void Shell::on_command(int id, int code, bool checked) {
    if (!app_) return;
    zenvel::ZVApp& a = app();
    if (id > role::TAB_BASE) {
        // Id 1003 asks for share 3. That share may have closed since the press was posted, hence
        // the null check.
        if (zenvel::Share* sh = a.share(id - role::TAB_BASE)) a.switch_(*sh);
        return;
    }
    switch (id) {
    case role::btn_new: a.new_share(); break;
    case role::btn_copy: a.copy_url(); break;
    case role::btn_copy_text: a.copy_text(); break;
    case role::btn_newurl: a.new_url(); break;
    case role::btn_run: a.toggle_server(); break;
    case role::btn_close_share: a.close_share(); break;
    case role::btn_timer:
        if (c_.var_dur) a.on_timer_btn(deck_ui::win::text_of(c_.var_dur));
        break;
    case role::var_ch_lan: a.set_channel("lan"); break;
    case role::var_ch_ppp: a.set_channel("ppp"); break;
    case role::var_ip:
        // The page can also pass a click code for this control; only a changed choice may pick an
        // address.
        if (code == CBN_SELCHANGE) a.pick_ip(deck_ui::win::text_of(c_.var_ip));
        break;
    case role::btn_redetect: a.reload_ips(); break;
    case role::btn_fw: a.open_fw(); break;
    case role::btn_close_wan: a.close_wan(); break;
    case role::btn_open_pool: a.open_pool(); break;
    case role::btn_chpool: a.change_pool(); break;
    case role::btn_rspool: a.reset_pool(); break;
    case role::var_allow_delete: a.toggle_option(zenvel::Option::allow_delete, checked); break;
    case role::var_autostart: a.toggle_option(zenvel::Option::autostart, checked); break;
    case role::var_close_to_tray: a.toggle_option(zenvel::Option::close_to_tray, checked); break;
    case role::btn_exit: a.request_quit(); break;
    case role::btn_zoom_in: zoom_by(+deck_ui::ZOOM_STEP); break;
    case role::btn_zoom_out: zoom_by(-deck_ui::ZOOM_STEP); break;
    }
}

// When bump_zoom reports no change, nothing is passed on and the window stays as it is. Needs
// app_, which on_command has checked.
void Shell::zoom_by(double delta) {
    if (!deck_ui::scale().bump_zoom(delta)) return;
    app().zoomed(deck_ui::scale().zoom());
    fit_window(false);
}

// The new scale is set before the rebuild so the controls are made at the right size. The window
// is resized last, and the layout that follows then works on the new controls. Before start()
// there is no controller and only scale and window change.
void Shell::dpi_changed(int dpi, const RECT& suggested) {
    deck_ui::scale().set_screen_dpi(dpi);
    if (app_) app().rebuild();
    SetWindowPos(window_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace zenvel_win
