#pragma once
// The trash of a file system other than the home one, reachable on its own
// so that its choice of folder can be tried on top directories built for
// the purpose.

#include <filesystem>

namespace zv_core::platform {

// Moves `file`, which lives on the file system mounted at `top`, into that
// file system's trash: $top/.Trash/$uid where an administrator set up a
// shared .Trash (a real folder with the sticky bit), else $top/.Trash-$uid.
// The folder used must be a real folder of the user's that no one else can
// enter; one is created so when missing. False, with the file left where it
// is, when neither is safe: other users on a shared disk could otherwise
// read what was deleted, or steer it elsewhere through a link.
bool move_to_volume_trash(const std::filesystem::path& top, const std::filesystem::path& file);

}  // namespace zv_core::platform
