#pragma once
// The folder a file of a picked folder goes into: the phone names it below
// the upload's folder, and what is missing of it is made.

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace zv_core::detail {

namespace fs = std::filesystem;

struct UploadFolder {
    enum class Outcome { ready, refused, taken, failed };
    Outcome outcome = Outcome::refused;
    fs::path folder;        // ready: the folder, resolved
    std::string name;       // taken: the cleaned component that is something else than a folder
    std::error_code error;  // failed: why a folder could not be made
};

// `base` is the upload's folder as the phone named it, `path` a folder
// below it with its components separated by "/" ("Trip/Day 1"); an empty
// `path` is `base` itself. Each component is cleaned like a file name and
// refused when it is empty, "." or "..", or hidden from phones. A folder
// that is there is used as it is, a missing one is made, nothing is ever
// replaced; and each step must still lie inside the pool and be visible,
// so a link that leads out is refused before anything is made beyond it.
UploadFolder make_upload_folder(const fs::path& pool, std::string_view base, std::string_view path);

}  // namespace zv_core::detail
