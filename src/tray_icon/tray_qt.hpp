#pragma once
// The toolkit side of the icon, for its tests: the drawn image at one size.

#include <QImage>
#include <string>

namespace tray_icon {

// Text on a rounded square, drawn as on the Win32 shell: same corners,
// same font height, bold "Arial" (or its metric twin) without smoothing.
QImage icon_image(const std::string& text, const std::string& bg, const std::string& fg, int size);

}  // namespace tray_icon
