#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zv_core {

// PNG file bytes of an 8-bit grey image given row by row; no value when the
// encoder fails, with `error` set.
std::optional<std::string> png_gray(int width, int height, const std::vector<unsigned char>& pixels,
                                    std::string& error);

}  // namespace zv_core
