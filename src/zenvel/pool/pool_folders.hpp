#pragma once
// Pool folders: the system's rules for them (how a chosen folder is
// written, which folders must never be one), making sure one exists, and
// what the window says it holds.

#include <optional>
#include <string>

#include "zenvel/platform/pool_rules.hpp"
#include "zenvel/view/view.hpp"

namespace zenvel {

// Whether two folders (in normal form) are the same or one holds the other,
// so sharing both would offer the same files twice.
bool overlapping_folders(const std::string& a, const std::string& b);
// Makes the folder when it is missing; the reason when it cannot be made.
std::optional<std::string> ensure_pool(const std::string& pool);
// How many files the pool's first level holds and their size, or that the
// folder is gone.
SummaryView pool_summary_view(const std::string& pool);

}  // namespace zenvel
