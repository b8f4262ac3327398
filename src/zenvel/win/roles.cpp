/*
 * Maps a control id to its role name in two ways. Ids above TAB_BASE are share tabs, whose names
 * are computed from the number, as there is no fixed set of them. The rest are looked up in a
 * constant table, and an id found in neither gives an empty string.
 */
#include "zenvel/win/roles.hpp"

#include <string_view>
#include <utility>

namespace zenvel_win {

namespace {

// Nothing ties this table to role::Id at compile time: a role added to the enum without a row here
// gets an empty name. The order of the rows does not matter, as the lookup compares ids one by
// one.
constexpr std::pair<int, std::string_view> NAMES[] = {
    {role::lbl_title, "lbl_title"},         {role::lbl_subtitle, "lbl_subtitle"},   {role::btn_new, "btn_new"},
    {role::lbl_qr, "lbl_qr"},               {role::lbl_url, "lbl_url"},
    {role::btn_copy, "btn_copy"},           {role::btn_newurl, "btn_newurl"},       {role::lbl_steps, "lbl_steps"},
    {role::lbl_heading, "lbl_heading"},     {role::dot, "dot"},                     {role::lbl_state, "lbl_state"},
    {role::btn_run, "btn_run"},             {role::btn_close_share, "btn_close_share"}, {role::lbl_dev, "lbl_dev"},
    {role::lbl_transfers, "lbl_transfers"},
    {role::lbl_timer, "lbl_timer"},         {role::var_dur, "var_dur"},             {role::btn_timer, "btn_timer"},
    {role::var_ch_lan, "var_ch_lan"},       {role::var_ch_ppp, "var_ch_ppp"},       {role::var_ip, "var_ip"},
    {role::btn_redetect, "btn_redetect"},   {role::lbl_iphint, "lbl_iphint"},       {role::lbl_fw, "lbl_fw"},
    {role::btn_fw, "btn_fw"},               {role::lbl_wanrule, "lbl_wanrule"},     {role::btn_close_wan, "btn_close_wan"},
    {role::lbl_pool_heading, "lbl_pool_heading"}, {role::lbl_pool, "lbl_pool"},
    {role::lbl_sum, "lbl_sum"},             {role::btn_open_pool, "btn_open_pool"}, {role::btn_chpool, "btn_chpool"},
    {role::btn_rspool, "btn_rspool"},       {role::var_allow_delete, "var_allow_delete"},
    {role::var_autostart, "var_autostart"}, {role::var_close_to_tray, "var_close_to_tray"}, {role::log, "log"},
    {role::lbl_settings, "lbl_settings"},   {role::btn_exit, "btn_exit"},           {role::btn_zoom_in, "btn_zoom_in"},
    {role::btn_zoom_out, "btn_zoom_out"},   {role::caption, "caption"},         {role::lbl_text, "lbl_text"},
    {role::btn_copy_text, "btn_copy_text"},
};

}  // namespace

std::string role_name(int id) {
    // 1002 gives "tab_2". TAB_BASE itself is no tab: 1000 fails this test, matches no row and ends
    // as an empty name. Fixed roles must stay below TAB_BASE, or they would be named as tabs.
    if (id > role::TAB_BASE) return "tab_" + std::to_string(id - role::TAB_BASE);
    for (const auto& [known, name] : NAMES)
        if (known == id) return std::string(name);
    return {};
}

}  // namespace zenvel_win
