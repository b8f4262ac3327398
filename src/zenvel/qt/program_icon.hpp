#pragma once
// The program's own icon, drawn once as SVG and rendered to PNG at every
// size the desktop asks for; the window, the menu entry and the package all
// show these same pictures.

#include <QIcon>

namespace zenvel_qt {

// Every rendered size of the icon; a null icon if the resource is missing.
QIcon program_icon();

// The desktop entry's name without ".desktop", which lets the desktop match
// the window to its menu entry and icon.
const char* desktop_file_name();

}  // namespace zenvel_qt
