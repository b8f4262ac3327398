#pragma once
// Share 1's configuration and the program-wide options, kept between runs in
// one JSON file in the user's application-data folder.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>
#include <system_error>

#include "zv_core/server/limits.hpp"

namespace zv_core {

inline constexpr std::string_view APP_KEY = "OsterlinZenvelPC";

// A share besides share 1 that was running when the program quit, started
// again on the next run.
struct SavedShare {
    std::string pool;
    int port = DEFAULT_PORT;
    std::string token;
    std::string channel = "lan";
    bool allow_delete = false;
    std::string ip;
    std::string ip_ppp;

    bool operator==(const SavedShare&) const = default;
};

// At most this many besides share 1.
inline constexpr std::size_t MAX_SAVED_SHARES = 4;

// Every key of the file, in the order it is written.
struct Settings {
    std::string pool;
    int port = DEFAULT_PORT;
    std::string token;
    std::string ip;
    std::string ip_ppp;
    std::string channel = "lan";
    bool allow_delete = false;
    bool autostart = true;
    bool close_to_tray = true;
    double zoom = 1.0;
    std::vector<SavedShare> shares;

    bool operator==(const Settings&) const = default;
};

inline const Settings DEFAULTS{};

// The settings file's full path; does not touch the disk.
std::filesystem::path settings_path();

// The program's own folder, which holds the settings file and, in a session
// without a runtime folder, the single-instance lock and wake socket: made
// when missing and closed to other users, an existing one included, as
// earlier copies could leave it open to everyone. The folders above it
// belong to other programs too: missing ones are made for the user alone,
// existing ones are left as they are.
[[nodiscard]] std::error_code make_settings_dir();

// Never fails: a missing, unreadable or malformed file gives the defaults,
// and a value of the wrong type or out of range gives that key's default
// (a new pass code for the token, the default pool for an empty pool).
Settings load_settings();

// Writes the whole record through a temporary file and one replacing rename,
// so the file on disk is always either the old or the new complete record.
[[nodiscard]] std::error_code save_settings(const Settings& settings);

}  // namespace zv_core
