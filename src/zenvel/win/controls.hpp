#pragma once
// The controls of the current build, by what they are, with what the page
// paints around them (the two cards and the headings' rules). Replaced at
// every build; the log stays, so it is the shell's.

#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "zenvel/view/view.hpp"

namespace zenvel_win {

struct Rule {
    int x1, x2, y;
    bool operator==(const Rule&) const = default;
};

struct Controls {
    HWND title = nullptr, subtitle = nullptr;
    std::map<int, HWND> tabs;  // by share number
    HWND btn_new = nullptr;
    HWND lbl_qr = nullptr, lbl_url = nullptr, btn_copy = nullptr, btn_newurl = nullptr, lbl_steps = nullptr;
    HWND lbl_heading = nullptr, dot = nullptr, lbl_state = nullptr, btn_run = nullptr, btn_close_share = nullptr;
    HWND lbl_dev = nullptr, lbl_transfers = nullptr;
    HWND lbl_text = nullptr, btn_copy_text = nullptr;
    HWND cap_timer = nullptr, var_dur = nullptr, btn_timer = nullptr, lbl_timer = nullptr;  // no menu while locked
    HWND cap_ch = nullptr, var_ch_lan = nullptr, var_ch_ppp = nullptr;
    HWND cap_ip = nullptr, var_ip = nullptr, btn_redetect = nullptr, lbl_iphint = nullptr;
    HWND cap_fw = nullptr, lbl_fw = nullptr, btn_fw = nullptr, lbl_wanrule = nullptr, btn_close_wan = nullptr;
    HWND lbl_pool_heading = nullptr, lbl_pool = nullptr, lbl_sum = nullptr;
    HWND btn_open_pool = nullptr, btn_chpool = nullptr, btn_rspool = nullptr;
    std::map<zenvel::Option, HWND> options;
    HWND lbl_settings = nullptr, btn_exit = nullptr, btn_zoom_in = nullptr, btn_zoom_out = nullptr;

    // Rows the refresh shows or leaves out of the layout.
    bool hint_shown = false, wan_shown = false, transfers_shown = false;
    // The latest text from a phone, whole; the layout fits it to its line.
    std::string text_line;

    // Painted by the page, placed by the layout.
    RECT qr_card{}, pool_card{};
    std::vector<Rule> rules;

    // Every control of this build, in Tab order, to destroy at the next.
    std::vector<HWND> all;
};

}  // namespace zenvel_win
