// Windows leaves of the settings file. The roaming application-data folder
// is already the user's alone, so new folders inherit its access list.
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include "zv_core/text/env.hpp"
#include "zv_core/settings/settings_leaf.hpp"
#include "zv_core/text/text.hpp"

namespace zv_core::platform {

namespace {

std::error_code last_error() {
    return {static_cast<int>(::GetLastError()), std::system_category()};
}

fs::path profile_dir() {
    if (const auto profile = env_text("USERPROFILE")) return utf8_path(*profile);
    PWSTR known = nullptr;
    fs::path out;
    if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_Profile, 0, nullptr, &known))) out = fs::path(known);
    ::CoTaskMemFree(known);
    return out;
}

}  // namespace

fs::path app_data_dir() {
    if (const auto appdata = env_text("APPDATA")) return utf8_path(*appdata);
    return profile_dir();
}

std::error_code create_private_dirs(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    return ec;
}

std::error_code close_to_others(const fs::path&) {
    return {};  // it took its access list from the folder above, which is the user's alone
}

std::error_code write_private_file(const fs::path& path, std::string_view bytes) {
    // Deleting first removes a link itself rather than what it points to.
    if (!::DeleteFileW(path.c_str()) && ::GetLastError() != ERROR_FILE_NOT_FOUND) return last_error();
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return last_error();
    std::error_code ec;
    while (!bytes.empty()) {
        const DWORD step = bytes.size() > 0x10000000 ? 0x10000000 : static_cast<DWORD>(bytes.size());
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data(), step, &written, nullptr)) {
            ec = last_error();
            break;
        }
        bytes.remove_prefix(written);
    }
    // On the disk before the rename, so a crash never leaves an empty file
    // under the real name.
    if (!ec && !::FlushFileBuffers(file)) ec = last_error();
    if (!::CloseHandle(file) && !ec) ec = last_error();
    return ec;
}

std::error_code replace_file(const fs::path& from, const fs::path& to) {
    if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return last_error();
    return {};
}

}  // namespace zv_core::platform
