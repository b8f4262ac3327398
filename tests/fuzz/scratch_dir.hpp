/*
 * Makes a directory under the system's temp folder and deletes the whole tree on destruction; the
 * process id in its name keeps harnesses running side by side apart.
 */
#pragma once
// A folder for one harness run, removed when the process ends.

#include <unistd.h>

#include <filesystem>
#include <string>

class ScratchDir {
public:
    explicit ScratchDir(const std::string& label)
        : path_(std::filesystem::temp_directory_path() / ("zenvel-fuzz-" + label + "-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // A copy's destructor would delete the folder under the other.
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};
