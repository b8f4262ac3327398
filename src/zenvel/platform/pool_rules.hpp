#pragma once
// How this system writes and compares folder names, and which folders must
// never be a pool (pool_rules_posix.cpp, pool_rules_win.cpp).

#include <string>

namespace zenvel {

// Normal form of a chosen folder: absolute, dots collapsed, no doubled or
// trailing separators; this system's separators, letter case kept.
std::string normal_path(const std::string& path);
// The refusal text for a folder that must not be a pool; empty when it may
// be used.
std::string bad_pool(const std::string& path);
// Whether two folder texts name the same folder as this system compares
// names (letter case counts only where the file systems count it).
bool same_folder(const std::string& a, const std::string& b);

}  // namespace zenvel
