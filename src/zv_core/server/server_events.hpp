#pragma once
// What a share server tells its owner, and how it deletes for phones.

#include <filesystem>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace zv_core {

// Fields of a server event, in the order they are raised.
using EventInfo = nlohmann::ordered_json;
using EventFn = std::function<void(const std::string& kind, const EventInfo& info)>;
using RecycleFn = std::function<bool(const std::filesystem::path&)>;

}  // namespace zv_core
