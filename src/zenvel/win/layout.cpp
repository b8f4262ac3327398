// Where every control goes, in design pixels scaled by the kit's rule: the
// same rows and sizes as the Linux window. The rows of the right column
// take the height their wrapped labels need at the column's width; the
// main area stretches to push the log and the footer to the bottom.
#include <algorithm>

#include "deck_ui/scale_rule.hpp"
#include "deck_ui/win/controls.hpp"
#include "deck_ui/win/fonts.hpp"
#include "deck_ui/win/gdi.hpp"
#include "zenvel/win/body.hpp"
#include "zenvel/win/elide.hpp"

namespace zenvel_win {

using deck_ui::px;
using deck_ui::win::label_height;

namespace {

// In design pixels, so it goes through px() at each use. qr_panel and lay_out both build the left
// card from it and have to use the same margins.
constexpr int QR_SIDE = zenvel::QR_PX + 20;
constexpr int LOG_LINES = 4;

// Moves a control only when its place changed, and has it paint itself
// there: copying its old pixels along would show whatever lay under it
// before it first painted.
void place(HWND hwnd, int x, int y, int w, int h) {
    // Some controls are missing from some builds, such as btn_close_share, so callers may pass
    // null.
    if (!hwnd) return;
    // In a narrow page the width left for a label can come out negative. Clamping before the
    // comparison below lets a control already at zero width count as unchanged.
    w = std::max(0, w);
    h = std::max(0, h);
    RECT now;
    GetWindowRect(hwnd, &now);
    // GetWindowRect answers in screen coordinates, while x and y are the parent's.
    MapWindowPoints(HWND_DESKTOP, GetParent(hwnd), reinterpret_cast<POINT*>(&now), 2);
    if (now.left == x && now.top == y && now.right - now.left == w && now.bottom - now.top == h) return;
    // The stacking order is left as it is because Tab follows it.
    SetWindowPos(hwnd, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
}

// SW_SHOWNA makes a control visible without activating it, so a refresh does not take the focus.
void show(HWND hwnd, bool visible) {
    if (hwnd) ShowWindow(hwnd, visible ? SW_SHOWNA : SW_HIDE);
}

// The log's height: its lines in its font, and its margins.
int log_height() {
    deck_ui::win::ScreenDc dc;
    // Declared after the DC, so it is destroyed before it.
    deck_ui::win::FontScope font(dc, deck_ui::win::mono_font(9));
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    return tm.tmHeight * LOG_LINES + 2 * px(8) + px(4);
}

// A drop-down list wide enough for its longest entry and its arrow.
int list_width(HWND list) {
    int widest = 0;
    const int n = static_cast<int>(SendMessageW(list, CB_GETCOUNT, 0, 0));
    deck_ui::win::ScreenDc dc;
    deck_ui::win::FontScope font(dc, deck_ui::win::ui_font(10, true));
    for (int i = 0; i < n; ++i) {
        wchar_t text[256] = {};
        // CB_GETLBTEXT copies without knowing the buffer's size, so an entry that would not fit in
        // 256 characters with its terminator is left out of the measuring.
        if (SendMessageW(list, CB_GETLBTEXTLEN, i, 0) >= 255) continue;
        SendMessageW(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        SIZE size{};
        GetTextExtentPoint32W(dc, text, static_cast<int>(wcslen(text)), &size);
        widest = std::max<int>(widest, size.cx);
    }
    return widest + px(16) + px(24);
}

// A drop-down list's window is as high as its selection field, which its
// item height sets; the height it is given is for the open list. Either
// change closes an open list, so an unchanged or open one is left alone.
void place_list(HWND list, int x, int y, int w, int h) {
    if (SendMessageW(list, CB_GETDROPPEDSTATE, 0, 0)) return;
    // The item height leaves out the edges above and below: for h 30 and an edge of 2 it is 26.
    // Index -1 in the messages below means the selection field rather than an entry.
    const int item_h = h - 2 * GetSystemMetricsForDpi(SM_CYEDGE, GetDpiForWindow(list));
    if (SendMessageW(list, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0) != item_h)
        SendMessageW(list, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), item_h);
    RECT now;
    GetWindowRect(list, &now);
    MapWindowPoints(HWND_DESKTOP, GetParent(list), reinterpret_cast<POINT*>(&now), 2);
    // The height is not compared, as the closed window reports its field's height and not the
    // height it was given. A change in height is dealt with by the item height above.
    if (now.left == x && now.top == y && now.right - now.left == w) return;
    SetWindowPos(list, nullptr, x, y, w, h + px(220), SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
}

// A heading in gold with a rule from its end to the column's edge.
int heading(Controls& c, HWND label, int x, int y, int width) {
    const int h = label_height(label, width);
    const int text_w = std::min(width, deck_ui::win::text_width(label) + px(2));
    place(label, x, y, text_w, h);
    // Unscaled, a label measuring 80 at x 10 in a column 300 wide gets 82, and its rule runs from
    // 104 to 310.
    c.rules.push_back({x + text_w + px(12), x + width, y + h / 2 + px(1)});
    return h;
}

// Lays out the right column from top to bottom. y_ is the shared cursor: each row method adds its
// own gap, places its controls at y_ and moves y_ past them, so the order of calls in run is the
// order on the page. Rows left out do not move the cursor, which closes the space they would take.
class ColumnLayout {
public:
    ColumnLayout(Controls& c, int x, int width) : c_(c), x_(x), w_(width) {}

    // Returns the height used and not the bottom edge, so that lay_out can compare it with the
    // left card's.
    int run(int top) {
        y_ = top;
        y_ += heading(c_, c_.lbl_heading, x_, y_, w_) + px(6);
        state_row();
        y_ += px(2);
        const int dev_h = label_height(c_.lbl_dev, w_);
        place(c_.lbl_dev, x_, y_, w_, dev_h);
        y_ += dev_h;
        // Called for both states, since a row shown at the last layout may have to go at this one.
        show(c_.lbl_transfers, c_.transfers_shown);
        if (c_.transfers_shown) {
            const int h = label_height(c_.lbl_transfers, w_);
            place(c_.lbl_transfers, x_, y_ + px(2), w_, h);
            y_ += px(2) + h;
        }
        text_row();
        timer_row();
        channel_row();
        ip_rows();
        fw_rows();
        y_ += px(14);
        y_ += heading(c_, c_.lbl_pool_heading, x_, y_, w_) + px(6);
        pool_card();
        options();
        return y_ - top;
    }

private:
    // Returns the width taken with the gap after it, for the caller to start its controls there: a
    // caption measuring 60 is placed 62 wide and gives 70. It leaves y_ alone, so the caller's row
    // must make room for its height.
    int caption(HWND cap, int y) {
        const int w = deck_ui::win::text_width(cap) + px(2);
        place(cap, x_, y, w, label_height(cap, w));
        return w + px(8);
    }

    void state_row() {
        // The label gets what the dot and buttons leave. Unscaled in a column of 400, two buttons
        // take 212 and the dot with its gap 20, so the text wraps at 168; without the close button
        // it has 280.
        const int buttons_w = px(100) + (c_.btn_close_share ? px(6) + px(106) : 0);
        const int label_x = x_ + px(12) + px(8);
        const int label_w = x_ + w_ - buttons_w - label_x;
        const int text_h = label_height(c_.lbl_state, label_w);
        // A wrapped state text can be higher than the buttons. With a text of 50 the row is 50
        // high, the buttons sit 9 down and the dot 19.
        const int h = std::max(px(32), text_h);
        // Worked out from the right edge, so btn_run moves to the edge when there is no close
        // button.
        int right = x_ + w_;
        if (c_.btn_close_share) {
            right -= px(106);
            place(c_.btn_close_share, right, y_ + (h - px(32)) / 2, px(106), px(32));
            right -= px(6);
        }
        place(c_.btn_run, right - px(100), y_ + (h - px(32)) / 2, px(100), px(32));
        place(c_.dot, x_, y_ + (h - px(12)) / 2, px(12), px(12));
        place(c_.lbl_state, label_x, y_ + (h - text_h) / 2, label_w, text_h);
        y_ += h;
    }

    // The latest text on one line, its copy button at the right; left out
    // while there is none.
    void text_row() {
        const bool shown = !c_.text_line.empty();
        show(c_.lbl_text, shown);
        show(c_.btn_copy_text, shown);
        if (!shown) return;
        y_ += px(4);
        const int button_w = px(100), h = px(28);
        const int label_w = w_ - button_w - px(6);
        // Cut afresh from the whole text at each layout, so a wider page brings back what a narrow
        // one hid. It is set before the height is measured because the height is that of the shown
        // text.
        deck_ui::win::set_text(c_.lbl_text, elide(c_.lbl_text, c_.text_line, label_w));
        const int text_h = label_height(c_.lbl_text, label_w);
        place(c_.lbl_text, x_, y_ + std::max(0, (h - text_h) / 2), label_w, text_h);
        place(c_.btn_copy_text, x_ + w_ - button_w, y_, button_w, h);
        y_ += std::max(h, text_h);
    }

    void timer_row() {
        y_ += px(6);
        int x = x_ + caption(c_.cap_timer, y_);
        int h = px(30);
        // Without the menu its button is not placed either, and the text starts right after the
        // caption.
        if (c_.var_dur) {
            const int list_w = list_width(c_.var_dur);
            place_list(c_.var_dur, x, y_, list_w, px(30));
            x += list_w + px(6);
            place(c_.btn_timer, x, y_, px(96), px(30));
            x += px(96) + px(8);
        }
        const int w = x_ + w_ - x;
        const int text_h = label_height(c_.lbl_timer, w);
        // Beside the menu the text sits in the middle of its row.
        const int top = c_.var_dur ? y_ + std::max(0, (px(30) - text_h) / 2) : y_;
        place(c_.lbl_timer, x, top, w, text_h);
        // Beside the menu the row is at least as high as the menu; alone, the text sets the
        // height.
        h = c_.var_dur ? std::max(h, text_h) : text_h;
        y_ += h;
    }

    // The two radio buttons stand one under the other, level with the caption's top at the first.
    // A choice wider than the space left is cut at the column's edge.
    void channel_row() {
        y_ += px(8);
        const int x = x_ + caption(c_.cap_ch, y_);
        int y = y_;
        for (HWND radio : {c_.var_ch_lan, c_.var_ch_ppp}) {
            const SIZE size = deck_ui::win::choice_size(radio);
            place(radio, x, y, std::min<int>(size.cx, x_ + w_ - x), size.cy);
            y += size.cy;
        }
        y_ = y;
    }

    void ip_rows() {
        y_ += px(6);
        const int cap_w = deck_ui::win::text_width(c_.cap_ip) + px(2);
        const int cap_h = label_height(c_.cap_ip, cap_w);
        // Not done by caption(), which would put it at the top of the row; here it is centred
        // against the list's height.
        place(c_.cap_ip, x_, y_ + (px(30) - cap_h) / 2, cap_w, cap_h);
        const int x = x_ + cap_w + px(8);
        // The list takes what is left between the caption and the button. Unscaled, in a column of
        // 400 with a caption 60 wide, that is 400 - 68 - 86 = 246.
        const int list_w = x_ + w_ - x - px(6) - px(80);
        place_list(c_.var_ip, x, y_, list_w, px(30));
        place(c_.btn_redetect, x_ + w_ - px(80), y_, px(80), px(30));
        y_ += px(30);
        show(c_.lbl_iphint, c_.hint_shown);
        if (c_.hint_shown) {
            y_ += px(2);
            const int h = label_height(c_.lbl_iphint, w_);
            place(c_.lbl_iphint, x_, y_, w_, h);
            y_ += h;
        }
    }

    void fw_rows() {
        y_ += px(8);
        const int x = x_ + caption(c_.cap_fw, y_);
        const int w = x_ + w_ - x - px(6) - px(100);
        const int h = label_height(c_.lbl_fw, w);
        place(c_.lbl_fw, x, y_, w, h);
        place(c_.btn_fw, x_ + w_ - px(100), y_, px(100), px(30));
        // The status text may wrap to several lines, so the next row starts below the higher of
        // text and button.
        y_ += std::max(h, px(30));
        show(c_.lbl_wanrule, c_.wan_shown);
        show(c_.btn_close_wan, c_.wan_shown);
        if (c_.wan_shown) {
            const int text_w = w_ - px(100);
            const int text_h = label_height(c_.lbl_wanrule, text_w);
            // Text and button are each centred in the higher of the two, so either may be the one
            // that sets the row's height.
            const int row_h = std::max(text_h, px(28));
            place(c_.lbl_wanrule, x_, y_ + (row_h - text_h) / 2, text_w, text_h);
            place(c_.btn_close_wan, x_ + text_w, y_ + (row_h - px(28)) / 2, px(100), px(28));
            y_ += row_h;
        }
    }

    // Places the card's content first and records the card's rectangle last, since its bottom
    // depends on how the two labels wrap. The buttons have fixed widths and do not wrap: unscaled
    // they need 316, which with the side padding means a column of at least 340.
    void pool_card() {
        const int top = y_;
        const int x = x_ + px(12), w = w_ - px(24);
        int y = top + px(10);
        for (HWND label : {c_.lbl_pool, c_.lbl_sum}) {
            const int h = label_height(label, w);
            place(label, x, y, w, h);
            y += h;
        }
        y += px(8);
        int bx = x;
        for (auto [button, width] : {std::pair{c_.btn_open_pool, 110}, std::pair{c_.btn_chpool, 100},
                                     std::pair{c_.btn_rspool, 90}}) {
            place(button, bx, y, px(width), px(32));
            bx += px(width) + px(8);
        }
        y += px(32) + px(12);
        // In the page's coordinates, for its painting; the padding is already inside.
        c_.pool_card = {x_, top, x_ + w_, y};
        y_ = y;
    }

    void options() {
        y_ += px(5);
        // at() throws when an entry is missing, so the build has to create all three options
        // before a layout runs.
        HWND del = c_.options.at(zenvel::Option::allow_delete);
        SIZE size = deck_ui::win::choice_size(del);
        place(del, x_, y_, std::min<int>(size.cx, w_), size.cy);
        y_ += size.cy + px(3);
        int x = x_;
        int h = 0;
        // These two share a line, and the second starts where the first one's full width ends. The
        // line is as high as the higher box.
        for (zenvel::Option option : {zenvel::Option::autostart, zenvel::Option::close_to_tray}) {
            HWND box = c_.options.at(option);
            size = deck_ui::win::choice_size(box);
            place(box, x, y_, std::min<int>(size.cx, x_ + w_ - x), size.cy);
            x += size.cx + px(14);
            h = std::max<int>(h, size.cy);
        }
        y_ += h;
    }

    Controls& c_;
    int x_, w_;
    int y_ = 0;
};

// The card on the left; returns its content's height.
int qr_panel(Controls& c, int x, int top) {
    const int inner_x = x + px(14), inner_w = px(QR_SIDE);
    int y = top + px(14);
    place(c.lbl_qr, inner_x, y, inner_w, inner_w);
    y += inner_w + px(8);
    const int url_h = label_height(c.lbl_url, inner_w);
    place(c.lbl_url, inner_x, y, inner_w, url_h);
    y += url_h + px(6);
    const int buttons_w = px(100) + px(8) + px(90);
    // Centres the pair of buttons under the code; 100, 8 and 90 make 198 unscaled.
    const int bx = inner_x + (inner_w - buttons_w) / 2;
    place(c.btn_copy, bx, y, px(100), px(30));
    place(c.btn_newurl, bx + px(100) + px(8), y, px(90), px(30));
    y += px(30) + px(10);
    const int steps_h = label_height(c.lbl_steps, inner_w);
    place(c.lbl_steps, inner_x, y, inner_w, steps_h);
    y += steps_h + px(14);
    // The height the content needs; lay_out may make the painted card higher.
    return y - top;
}

}  // namespace

// Works downwards from the title, and the order matters: the log and footer can be placed only
// once the heights of both the card and the column are known.
int lay_out(Controls& c, HWND log, int width, int height) {
    // heading() appends a rule each time it runs, so without this the old ones would pile up and
    // be painted at their former places.
    c.rules.clear();
    const int left = px(18), right = width - px(18), inner = right - left;
    int y = px(14);
    const int title_h = label_height(c.title, inner);
    place(c.title, left, y, inner, title_h);
    y += title_h + px(2);
    const int subtitle_h = label_height(c.subtitle, inner);
    place(c.subtitle, left, y, inner, subtitle_h);
    y += subtitle_h + px(10);

    int x = left;
    // The map keeps the tabs in order of share number, and btn_new follows the last one, or takes
    // the first place when there are none.
    for (auto& [sid, tab] : c.tabs) {
        place(tab, x, y, px(108), px(30));
        x += px(108) + px(6);
    }
    place(c.btn_new, x, y, px(110), px(30));
    y += px(30) + px(10);

    const int main_top = y;
    const int panel_w = px(QR_SIDE) + 2 * px(14);
    const int panel_h = qr_panel(c, left, main_top);
    const int column_x = left + panel_w + px(14);
    const int column_h = ColumnLayout(c, column_x, right - column_x).run(main_top);

    const int log_h = log_height(), footer_h = px(30);
    const int below_main = px(10) + log_h + px(8) + footer_h + px(14);
    // The higher of card and column wins, or the space left over when the page has more. Unscaled
    // with height 700, main_top 100 and a log of 80, 142 go below and 458 are left. A column of
    // 450 is stretched to 458 and the result is 700; one of 500 gives 742, more than the page's
    // height.
    const int main_h = std::max({panel_h, column_h, height - main_top - below_main});
    // Reaches down the whole main area, even where the column is the higher one, while pool_card
    // keeps the height of its content.
    c.qr_card = {left, main_top, left + panel_w, main_top + main_h};

    y = main_top + main_h + px(10);
    place(log, left, y, inner, log_h);
    y += log_h + px(8);
    // The footer is placed from the right edge inwards, and the settings text gets what remains at
    // the left.
    int bx = right - px(2) - px(40);
    place(c.btn_zoom_out, bx, y, px(40), footer_h);
    bx -= px(4) + px(40);
    place(c.btn_zoom_in, bx, y, px(40), footer_h);
    bx -= px(10) + px(90);
    place(c.btn_exit, bx, y, px(90), footer_h);
    const int settings_h = label_height(c.lbl_settings, bx - left);
    place(c.lbl_settings, left, y + (footer_h - settings_h) / 2, bx - left - px(8), settings_h);
    return y + footer_h + px(14);
}

}  // namespace zenvel_win
