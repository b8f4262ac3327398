#pragma once
// The user's Downloads folder as the desktop names it: the XDG user-dirs
// file ($XDG_CONFIG_HOME/user-dirs.dirs), where a desktop in another
// language keeps "下載" or "Téléchargements" instead of "Downloads".

#include <filesystem>
#include <optional>
#include <string_view>

namespace zv_core {

// XDG_DOWNLOAD_DIR as the file sets it, with "$HOME" put in place; no value
// when the file does not set it in one of the two forms the format allows:
// "$HOME/..." or an absolute path, in double quotes. Later lines win, as
// in the shell that the format is written for.
std::optional<std::filesystem::path> user_dirs_download(std::string_view file_text, const std::filesystem::path& home);

}  // namespace zv_core
