/*
 * Finds a colour by a linear, case-sensitive search through a table built at compile time.
 */
#include "deck_ui/palette.hpp"

#include <array>
#include <utility>

namespace deck_ui {

const char* palette_hex(std::string_view name) {
    // The size must match the rows: a larger one adds blank entries, and an empty name would then
    // return null.
    static constexpr std::array<std::pair<std::string_view, const char*>, 17> kNames{{
        {"BG", BG},         {"CARD", CARD},           {"CARD_HI", CARD_HI},   {"LINE", LINE},
        {"GOLD", GOLD},     {"GOLD_HI", GOLD_HI},     {"GOLD_DIM", GOLD_DIM}, {"ON_GOLD", ON_GOLD},
        {"TEXT", TEXT},     {"TEXT_DIM", TEXT_DIM},   {"TEXT_FAINT", TEXT_FAINT},
        {"GREEN", GREEN},   {"GREEN_HI", GREEN_HI},   {"RED", RED},
        {"WARN", WARN},     {"ERR", ERR},             {"TROUGH", TROUGH},
    }};
    for (const auto& [key, value] : kNames)
        if (key == name) return value;
    return TEXT;
}

}  // namespace deck_ui
