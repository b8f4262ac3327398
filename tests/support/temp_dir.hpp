#pragma once
// A sandbox folder under the system's temp dir, removed with everything in
// it when the test ends.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zv_test {

namespace fs = std::filesystem;

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const fs::path& path() const { return path_; }
    fs::path operator/(std::string_view rel) const;

private:
    fs::path path_;
};

// Writes bytes to a file, creating its folders.
void write_file(const fs::path& path, std::string_view bytes);
std::string read_file(const fs::path& path);
// The path of a UTF-8 name, whatever the system's narrow encoding.
fs::path u8(std::string_view text);
// Pseudo-random bytes, the same for the same seed.
std::string random_bytes(std::size_t n, unsigned seed = 1);
// Names of the entries directly in a folder, sorted, as UTF-8.
std::vector<std::string> entries(const fs::path& folder);

}  // namespace zv_test
