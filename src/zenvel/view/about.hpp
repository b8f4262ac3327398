#pragma once
// What the program says about itself: its version, its licence and where
// it keeps its settings.

#include <string>

namespace zenvel {

// `settings_file`: the footer's line, "設定檔：" and the path.
std::string about_text(const std::string& settings_file);

}  // namespace zenvel
