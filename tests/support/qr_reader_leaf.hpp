#pragma once
// How each system runs the QR reader: its standard output for one image.

#include <filesystem>
#include <string>

namespace zv_test {

std::string reader_output(const std::filesystem::path& reader, const std::filesystem::path& image);

}  // namespace zv_test
