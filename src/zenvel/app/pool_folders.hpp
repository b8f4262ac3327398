#pragma once
// The rules for pool folders: how a chosen folder is written, which folders
// must never be one, making sure one exists, and what the window says it
// holds. The first three are this system's own (platform/pool_rules_*.cpp).

#include <optional>
#include <string>

#include "zenvel/view/view.hpp"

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

// Makes the folder when it is missing; the reason when it cannot be made.
std::optional<std::string> ensure_pool(const std::string& pool);
// How many files the pool's first level holds and their size, or that the
// folder is gone.
SummaryView pool_summary_view(const std::string& pool);

}  // namespace zenvel
