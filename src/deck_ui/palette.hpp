#pragma once
// The window's dark palette. Every colour the window shows comes from here;
// the controller names colours by these names in its records.

#include <string_view>

namespace deck_ui {

inline constexpr const char* BG = "#1a1a20";
inline constexpr const char* CARD = "#26262e";
inline constexpr const char* CARD_HI = "#32323c";
inline constexpr const char* LINE = "#3a3a45";
inline constexpr const char* GOLD = "#d4a94a";
inline constexpr const char* GOLD_HI = "#e6bb56";
inline constexpr const char* GOLD_DIM = "#8a6f2f";
inline constexpr const char* ON_GOLD = "#1a1a20";
inline constexpr const char* TEXT = "#e8e6e0";
inline constexpr const char* TEXT_DIM = "#96938c";
inline constexpr const char* TEXT_FAINT = "#88857d";
inline constexpr const char* GREEN = "#5cb85c";
inline constexpr const char* GREEN_HI = "#7ee88f";
inline constexpr const char* RED = "#ef766e";
inline constexpr const char* WARN = "#e0b070";
inline constexpr const char* ERR = "#e08a7a";
inline constexpr const char* TROUGH = "#33333d";

// Fixed values outside the palette.
inline constexpr const char* LOG_BG = "#111116";
inline constexpr const char* QR_BG = "#ffffff";
inline constexpr const char* QR_TEXT = "#444444";

// The "#rrggbb" a palette name stands for ("TEXT", "WARN", ...); TEXT's for
// a name the palette does not have, so a record never makes text vanish.
const char* palette_hex(std::string_view name);

}  // namespace deck_ui
