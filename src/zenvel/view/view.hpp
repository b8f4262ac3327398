#pragma once
// What the window and the icon show, as plain records the controller
// computes. Colours are the palette's names ("TEXT", "TEXT_DIM",
// "TEXT_FAINT", "WARN", "ERR", "GREEN"), except the icon's background, which
// is a "#rrggbb" colour of its own.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "zv_core/address/share_address.hpp"

namespace zenvel {

// The QR area's side in design pixels, before its margin.
inline constexpr int QR_PX = 270;

// The auto-stop menu.
struct TimerChoice {
    std::string_view label;
    int minutes;  // -1: ask for a clock time
};
inline constexpr std::array<TimerChoice, 7> TIMER_CHOICES{{
    {"10 分鐘", 10},
    {"30 分鐘", 30},
    {"1 小時", 60},
    {"2 小時", 120},
    {"4 小時", 240},
    {"8 小時", 480},
    {"指定時刻…", -1},
}};
inline constexpr std::string_view TIMER_DEFAULT = "1 小時";

struct TabView {
    int sid = 0;
    std::string text;
    bool primary = false;  // the current share's tab

    bool operator==(const TabView&) const = default;
};

struct TimerView {
    std::string text;
    std::string colour;
    bool bold = false;

    bool operator==(const TimerView&) const = default;
};

struct SummaryView {
    std::string text;
    std::string colour;

    bool operator==(const SummaryView&) const = default;
};

// The firewall row and the row about a WAN opening left in place.
struct FwView {
    std::string label;
    std::string colour;
    std::string button;
    bool button_enabled = false;
    bool wan_row = false;  // placed in its holder, else removed from the layout
    std::string wan_text;
    bool button_hidden = false;  // no firewall runs, so there is nothing to open

    bool operator==(const FwView&) const = default;
};

// The shown share's uploads and downloads under way, a line each; none
// removes the row from the layout.
struct TransfersView {
    std::vector<std::string> lines;
    bool operator==(const TransfersView&) const = default;
};

// The QR area draws the modules when there are any, else shows `text`.
struct QrView {
    zv_core::QrModules modules;
    std::string text;

    bool operator==(const QrView&) const = default;
};

// No hint (empty text) removes the hint from the layout.
struct HintView {
    std::string text;
    std::string colour;

    bool operator==(const HintView&) const = default;
};

// The structure of the window for the current share: what exists and what
// is enabled. Applying it rebuilds the whole content; the activity log keeps
// its earlier lines, all in the dim colour.
struct BodyView {
    std::vector<TabView> tabs;
    bool new_share_enabled = false;
    std::string settings_file;  // the footer's text
    std::string heading;
    bool close_share_button = false;
    bool locked = false;
    // The timer menu and its button exist only while unlocked.
    std::vector<std::string> timer_choices;
    std::string timer_choice;
    bool timer_enabled = false;
    TimerView timer;
    std::string channel;
    bool channel_enabled = false;
    std::vector<std::string> ip_entries;
    std::string ip_selected;
    bool ip_enabled = false;
    std::string steps;
    bool new_url_enabled = false;
    bool pool_buttons_enabled = false;  // change and reset; opening is always allowed
    bool delete_enabled = false;
    bool allow_delete = false;
    bool autostart = false;
    bool close_to_tray = false;
    std::string pool_path;
};

// The live state of the current share, applied without changing the
// structure.
struct RefreshView {
    std::vector<TabView> tabs;  // only shares that have a tab in the current build
    std::string dot;            // "up" or "down"
    std::string state;
    std::string state_colour;
    std::string run_text;
    std::string devices;
    // The timer menu and its button follow the running state, which changes
    // without a rebuild (a start only refreshes).
    bool timer_enabled = false;
    TimerView timer;
    QrView qr;
    std::string url;
    bool copy_enabled = false;
    HintView hint;
    TransfersView transfers;
    // The latest text a phone sent, on one line; empty leaves it and its
    // copy button out of the layout.
    std::string text_line;
    FwView fw;
    std::string pool_path;
    SummaryView summary;
};

// The window's check boxes.
enum class Option { allow_delete, autostart, close_to_tray };

// The notification-area icon; its text is always drawn in white.
struct IconView {
    std::string text;
    std::string background;
    std::string tooltip;

    bool operator==(const IconView&) const = default;
};

}  // namespace zenvel
