#pragma once
// The kinds of activity-log line. Each shell's log box gives each its
// colour of the palette; the controller only says which kind a line is.

namespace deck_ui {

enum class LogTag {
    plain,  // the text colour
    dim,    // what happened as expected: a download, a restart
    ok,     // a phone came in, a file arrived, something worked
    warn,   // needs a look: a deletion, a wrong key, an address gone
    err,    // failed
    cmd,    // what the program ran for the user
};

// The "#rrggbb" of a kind of line.
const char* tag_hex(LogTag tag);

}  // namespace deck_ui
