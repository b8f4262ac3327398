/*
 * Creates the child controls of the window's content from a BodyView and returns their handles in
 * Controls. build_body runs one function per section, from the title rows down to the footer. Each
 * handle goes through Maker::keep into `all`, and is also stored under its own name, or by key for
 * tabs and check boxes, unless it is a plain caption. Texts that belong to the live state start
 * empty or as placeholders, and a later refresh supplies them. The code here gives the controls no
 * positions.
 */
#include "zenvel/win/body.hpp"

#include <string>

#include "deck_ui/palette.hpp"
#include "deck_ui/win/controls.hpp"
#include "zenvel/win/roles.hpp"

namespace zenvel_win {

using deck_ui::win::Align;
using deck_ui::win::ButtonKind;
using deck_ui::win::Look;

namespace {

Look text_look(const char* colour, int size, bool bold = false, const char* background = "BG") {
    Look look;
    look.colour = colour;
    look.font_size = size;
    look.bold = bold;
    look.background = background;
    return look;
}

// One line, cut off at the edge rather than wrapped.
Look line_look(const char* colour, int size, bool bold = false) {
    Look look = text_look(colour, size, bold);
    look.wrap = false;
    return look;
}

Look button_look(ButtonKind kind, int font_size, const char* background = "BG") {
    Look look;
    look.kind = kind;
    look.font_size = font_size;
    look.background = background;
    return look;
}

// Makes the controls in the order Tab visits them.
class Maker {
public:
    Maker(HWND page, Controls& c) : page_(page), c_(c) {}

    HWND label(int role, const std::string& text, const Look& look) {
        return keep(deck_ui::win::make_label(page_, role, text, look));
    }
    HWND caption(const char* text) { return label(role::caption, text, text_look("TEXT_DIM", 10)); }
    HWND button(int role, const std::string& text, ButtonKind kind, int font_size, const char* background = "BG") {
        return keep(deck_ui::win::make_button(page_, role, text, button_look(kind, font_size, background)));
    }
    // Returns the handle it was given, so a control can be made, recorded and assigned in one
    // expression. A control made without it would be missing from `all`.
    HWND keep(HWND hwnd) {
        c_.all.push_back(hwnd);
        return hwnd;
    }

private:
    HWND page_;
    // A reference, not a copy: the Controls must outlive the Maker, and what the section functions
    // assign lands in the same object.
    Controls& c_;
};

void top_rows(Maker& m, Controls& c, const zenvel::BodyView& b) {
    c.title = m.label(role::lbl_title, "📲 Zenvel", text_look("GOLD", 17, true));
    c.subtitle = m.label(role::lbl_subtitle,
                         "手機掃 QR Code，就能把檔案傳到這台電腦，或從電腦下載到手機（不用裝 App、不用傳輸線）",
                         line_look("TEXT_DIM", 10));
    // The control's id is TAB_BASE plus the share's sid, so sid 3 gets TAB_BASE + 3, and the id
    // alone tells which share a click means. The ids in use here must not overlap another role.
    for (const auto& tab : b.tabs)
        c.tabs[tab.sid] = m.button(role::TAB_BASE + tab.sid, tab.text,
                                   tab.primary ? ButtonKind::primary : ButtonKind::ghost, 10);
    c.btn_new = m.button(role::btn_new, "＋ 新的分享", ButtonKind::ghost, 10);
    // A disabled window takes no clicks and is skipped by Tab, so the button can stay in place
    // when the share list is full.
    EnableWindow(c.btn_new, b.new_share_enabled);
}

// For a child window the HMENU argument of CreateWindowExW carries the control's id, hence the
// cast. SS_OWNERDRAW makes Windows send the parent WM_DRAWITEM instead of drawing the control
// itself.
void qr_panel(Maker& m, HWND page, Controls& c, const zenvel::BodyView& b) {
    // The QR area is painted by the shell from the refresh's record.
    c.lbl_qr = m.keep(CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_OWNERDRAW, 0, 0, 0, 0, page,
                                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(role::lbl_qr)), nullptr, nullptr));
    Look url = text_look("GOLD", 11, true, "CARD");
    url.align = Align::center;
    c.lbl_url = m.label(role::lbl_url, "", url);
    c.btn_copy = m.button(role::btn_copy, "複製網址", ButtonKind::ghost, 9, "CARD");
    c.btn_newurl = m.button(role::btn_newurl, "換新網址", ButtonKind::danger, 9, "CARD");
    EnableWindow(c.btn_newurl, b.new_url_enabled);
    c.lbl_steps = m.label(role::lbl_steps, b.steps, text_look("TEXT_DIM", 9, false, "CARD"));
}

void share_rows(Maker& m, HWND page, Controls& c, const zenvel::BodyView& b) {
    c.lbl_heading = m.label(role::lbl_heading, b.heading, line_look("GOLD", 11, true));
    // The dot, the state and the run button begin with stand-by values; the refresh that follows a
    // build brings the real ones.
    c.dot = m.keep(deck_ui::win::make_dot(page, role::dot, "down"));
    c.lbl_state = m.label(role::lbl_state, "—", text_look("TEXT", 13, true));
    c.btn_run = m.button(role::btn_run, "停止分享", ButtonKind::ghost, 10);
    // The main share has no such button, and c.btn_close_share then keeps its initial value, which
    // code using it must allow for.
    if (b.close_share_button) c.btn_close_share = m.button(role::btn_close_share, "關閉這個分享", ButtonKind::danger, 9);
    c.lbl_dev = m.label(role::lbl_dev, "", text_look("TEXT_DIM", 9));
    c.lbl_transfers = m.label(role::lbl_transfers, "", text_look("TEXT", 9));
    c.lbl_text = m.label(role::lbl_text, "", line_look("TEXT", 9));
    c.btn_copy_text = m.button(role::btn_copy_text, "📋 複製文字", ButtonKind::ghost, 9);

    c.cap_timer = m.caption("自動停止");
    // While locked, var_dur and btn_timer keep their initial values, so code that lays out or
    // enables them must check first.
    if (!b.locked) {
        c.var_dur = m.keep(deck_ui::win::make_list(page, role::var_dur, b.timer_choices, b.timer_choice));
        EnableWindow(c.var_dur, b.timer_enabled);
        c.btn_timer = m.button(role::btn_timer, "設定並鎖定", ButtonKind::ghost, 9);
        EnableWindow(c.btn_timer, b.timer_enabled);
    }
    // Colour and weight match make_timer_view: bold WARN while locked, otherwise plain TEXT_FAINT.
    c.lbl_timer = m.label(role::lbl_timer, "", text_look(b.locked ? "WARN" : "TEXT_FAINT", 9, b.locked));

    c.cap_ch = m.caption("連線通道");
    c.var_ch_lan = m.keep(deck_ui::win::make_radio(page, role::var_ch_lan, "區網（同一個 Wi-Fi）", b.channel == "lan", true));
    c.var_ch_ppp = m.keep(deck_ui::win::make_radio(page, role::var_ch_ppp, "寬頻 PPPoE（外網，行動網路也能連）",
                                                   b.channel == "ppp", false));
    EnableWindow(c.var_ch_lan, b.channel_enabled);
    EnableWindow(c.var_ch_ppp, b.channel_enabled);

    // The channel's radio buttons end their group here, so the arrow keys
    // go round the two of them.
    c.cap_ip = m.caption("電腦 IP");
    // WS_GROUP marks the first control of a new group. The current style is read and combined with
    // it because SetWindowLongPtrW replaces the whole value.
    SetWindowLongPtrW(c.cap_ip, GWL_STYLE, GetWindowLongPtrW(c.cap_ip, GWL_STYLE) | WS_GROUP);
    // With no address the entries still hold one placeholder, which is also the selected text.
    c.var_ip = m.keep(deck_ui::win::make_list(page, role::var_ip, b.ip_entries, b.ip_selected));
    EnableWindow(c.var_ip, b.ip_enabled);
    c.btn_redetect = m.button(role::btn_redetect, "重新偵測", ButtonKind::ghost, 9);
    c.lbl_iphint = m.label(role::lbl_iphint, "", text_look("WARN", 9));

    c.cap_fw = m.caption("防火牆");
    c.lbl_fw = m.label(role::lbl_fw, "查詢中…", text_look("TEXT_DIM", 10));
    c.btn_fw = m.button(role::btn_fw, "開放防火牆", ButtonKind::ghost, 9);
    // Both controls of the WAN row are made in every build; FwView::wan_row decides later whether
    // they take up room.
    c.lbl_wanrule = m.label(role::lbl_wanrule, "", text_look("WARN", 9));
    c.btn_close_wan = m.button(role::btn_close_wan, "關閉外網開放", ButtonKind::danger, 9);
}

void pool_rows(Maker& m, HWND page, Controls& c, const zenvel::BodyView& b) {
    c.lbl_pool_heading = m.label(role::lbl_pool_heading, "分享池（手機上傳的檔案放這裡，也只看得到這裡）",
                                 line_look("GOLD", 11, true));
    c.lbl_pool = m.label(role::lbl_pool, b.pool_path, text_look("TEXT", 11, true, "CARD"));
    c.lbl_sum = m.label(role::lbl_sum, "", text_look("TEXT_DIM", 9, false, "CARD"));
    c.btn_open_pool = m.button(role::btn_open_pool, "打開資料夾", ButtonKind::primary, 10, "CARD");
    c.btn_chpool = m.button(role::btn_chpool, "變更位置…", ButtonKind::ghost, 10, "CARD");
    c.btn_rspool = m.button(role::btn_rspool, "恢復預設", ButtonKind::ghost, 10, "CARD");
    EnableWindow(c.btn_chpool, b.pool_buttons_enabled);
    EnableWindow(c.btn_rspool, b.pool_buttons_enabled);

    // Stores each box under its Option, the same key that Ui::set_check names when a box must go
    // back to its old value.
    const auto option = [&](zenvel::Option option, int role, const char* text, bool value) {
        c.options[option] = m.keep(deck_ui::win::make_check(page, role, text, value));
    };
    option(zenvel::Option::allow_delete, role::var_allow_delete, "允許手機刪除這個分享池裡的檔案（會丟到資源回收筒）",
           b.allow_delete);
    // Needs the handle stored by the call above. The other two boxes come from facts outside the
    // share, so its lock leaves them enabled.
    EnableWindow(c.options[zenvel::Option::allow_delete], b.delete_enabled);
    option(zenvel::Option::autostart, role::var_autostart, "打開程式就開始分享 1", b.autostart);
    option(zenvel::Option::close_to_tray, role::var_close_to_tray, "✕ 縮到右下角（分享繼續）", b.close_to_tray);
}

void footer(Maker& m, Controls& c, const zenvel::BodyView& b) {
    // A long settings text is cut at the edge, so the footer stays one line high.
    c.lbl_settings = m.label(role::lbl_settings, b.settings_file, line_look("TEXT_FAINT", 8));
    c.btn_exit = m.button(role::btn_exit, "結束程式", ButtonKind::ghost, 10);
    c.btn_zoom_in = m.button(role::btn_zoom_in, "A+", ButtonKind::ghost, 10);
    c.btn_zoom_out = m.button(role::btn_zoom_out, "A-", ButtonKind::ghost, 10);
}

}  // namespace

// Moving a call here also moves that section's controls in the Tab order.
Controls build_body(HWND page, const zenvel::BodyView& b) {
    Controls c;
    Maker m(page, c);
    top_rows(m, c, b);
    qr_panel(m, page, c, b);
    share_rows(m, page, c, b);
    pool_rows(m, page, c, b);
    footer(m, c, b);
    return c;
}

}  // namespace zenvel_win
