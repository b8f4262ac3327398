/*
 * Pushes view records into controls that already exist; it creates, moves and destroys none.
 * apply_refresh takes a whole record and hands its transfers, timer, firewall and summary parts to
 * the same functions that Shell calls alone for a partial update. The *_shown flags left in
 * Controls tell which rows have something to show, so the layout has to run after these calls, not
 * before.
 */
#include "zenvel/win/refresh.hpp"

#include "deck_ui/win/controls.hpp"

namespace zenvel_win {

using deck_ui::win::set_text;

namespace {

// Returns early when the colour is unchanged, so a steady refresh causes no repaint. A control
// without a Look is skipped.
void paint(HWND label, const std::string& colour) {
    deck_ui::win::Look* look = deck_ui::win::look_of(label);
    if (!look || look->colour == colour) return;
    look->colour = colour;
    InvalidateRect(label, nullptr, FALSE);
}

void enable(HWND control, bool on) {
    if (control && (IsWindowEnabled(control) != FALSE) != on) EnableWindow(control, on);
}

// The address on two lines, broken before its query: the pass code never
// wraps, and a reader finds it whole on a line of its own.
std::string address_text(const std::string& url) {
    const auto query = url.find('?');
    // "a/b?k=1" becomes "a/b" and "?k=1", the mark staying with the query. A leading '?' would
    // leave the first line empty, so that text is returned whole.
    if (query == std::string::npos || query == 0) return url;
    return url.substr(0, query) + "\n" + url.substr(query);
}

}  // namespace

void apply_refresh(Controls& c, const zenvel::RefreshView& v) {
    for (const auto& tab : v.tabs)
        if (auto it = c.tabs.find(tab.sid); it != c.tabs.end()) set_text(it->second, tab.text);
    deck_ui::win::set_dot(c.dot, v.dot);
    set_text(c.lbl_state, v.state);
    paint(c.lbl_state, v.state_colour);
    set_text(c.btn_run, v.run_text);
    set_text(c.lbl_dev, v.devices);
    apply_transfers(c, v.transfers);
    c.text_line = v.text_line;
    enable(c.var_dur, v.timer_enabled);
    enable(c.btn_timer, v.timer_enabled);
    apply_timer(c, v.timer);
    // The QR area is repainted from the record the shell keeps.
    InvalidateRect(c.lbl_qr, nullptr, FALSE);
    set_text(c.lbl_url, address_text(v.url));
    enable(c.btn_copy, v.copy_enabled);
    set_text(c.lbl_iphint, v.hint.text);
    paint(c.lbl_iphint, v.hint.colour);
    c.hint_shown = !v.hint.text.empty();
    apply_fw(c, v.fw);
    set_text(c.lbl_pool, v.pool_path);
    apply_summary(c, v.summary);
}

void apply_timer(Controls& c, const zenvel::TimerView& t) {
    set_text(c.lbl_timer, t.text);
    paint(c.lbl_timer, t.colour);
    // Boldness needs its own repaint: paint() does nothing when only the weight differs.
    if (deck_ui::win::Look* look = deck_ui::win::look_of(c.lbl_timer); look && look->bold != t.bold) {
        look->bold = t.bold;
        InvalidateRect(c.lbl_timer, nullptr, FALSE);
    }
}

void apply_summary(Controls& c, const zenvel::SummaryView& s) {
    set_text(c.lbl_sum, s.text);
    paint(c.lbl_sum, s.colour);
}

void apply_fw(Controls& c, const zenvel::FwView& fw) {
    set_text(c.lbl_fw, fw.label);
    paint(c.lbl_fw, fw.colour);
    set_text(c.btn_fw, fw.button);
    enable(c.btn_fw, fw.button_enabled);
    ShowWindow(c.btn_fw, fw.button_hidden ? SW_HIDE : SW_SHOWNA);
    set_text(c.lbl_wanrule, fw.wan_text);
    c.wan_shown = fw.wan_row;
}

void apply_transfers(Controls& c, const zenvel::TransfersView& t) {
    std::string text;
    // The break goes in only once there is text: "a" and "b" give "a\nb", with none at the end.
    for (const auto& line : t.lines) text += (text.empty() ? "" : "\n") + line;
    set_text(c.lbl_transfers, text);
    c.transfers_shown = !t.lines.empty();
}

}  // namespace zenvel_win
