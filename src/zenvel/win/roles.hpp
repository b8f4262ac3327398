#pragma once
// The window's controls by role: each child window's control id stands for
// one role, with the same role names as the Linux window's controls, so
// tests and accessibility tools find the same control on both systems.

#include <string>

namespace zenvel_win {

namespace role {
enum Id : int {
    lbl_title = 100,
    lbl_subtitle,
    btn_new,
    lbl_qr,
    lbl_url,
    btn_copy,
    btn_newurl,
    lbl_steps,
    lbl_heading,
    dot,
    lbl_state,
    btn_run,
    btn_close_share,
    lbl_dev,
    lbl_transfers,
    lbl_timer,
    var_dur,
    btn_timer,
    var_ch_lan,
    var_ch_ppp,
    var_ip,
    btn_redetect,
    lbl_iphint,
    lbl_fw,
    btn_fw,
    lbl_wanrule,
    btn_close_wan,
    lbl_pool_heading,
    lbl_pool,
    lbl_sum,
    btn_open_pool,
    btn_chpool,
    btn_rspool,
    var_allow_delete,
    var_autostart,
    var_close_to_tray,
    log,
    lbl_settings,
    btn_exit,
    btn_zoom_in,
    btn_zoom_out,
    caption,  // the row captions ("自動停止", "連線通道", ...)
    lbl_text,
    btn_copy_text,
    // Share tabs by the share's number: tab_1 is TAB_BASE + 1.
    TAB_BASE = 1000,
};
}  // namespace role

// The role's name ("btn_run", "tab_2"); empty for an id that is no role.
std::string role_name(int id);

}  // namespace zenvel_win
