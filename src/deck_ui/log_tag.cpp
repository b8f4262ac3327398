/*
 * Maps a log tag to its palette string; plain leaves the switch and shares the final return.
 */
#include "deck_ui/log_tag.hpp"

#include "deck_ui/palette.hpp"

namespace deck_ui {

const char* tag_hex(LogTag tag) {
    switch (tag) {
    case LogTag::ok: return GREEN;
    case LogTag::err: return ERR;
    case LogTag::warn: return WARN;
    case LogTag::dim: return TEXT_FAINT;
    case LogTag::cmd: return GOLD;
    case LogTag::plain: break;
    }
    return TEXT;
}

}  // namespace deck_ui
