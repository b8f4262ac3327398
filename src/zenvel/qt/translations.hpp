#pragma once
// The toolkit's own words (the folder dialog, the text boxes' right-click
// menus) in the interface's language, Traditional Chinese.

#include <QCoreApplication>

namespace zenvel_qt {

// Loads the toolkit's Traditional Chinese translations into `app` when the
// system has them; false when it has none, and the toolkit stays English.
bool load_toolkit_translations(QCoreApplication& app);

}  // namespace zenvel_qt
