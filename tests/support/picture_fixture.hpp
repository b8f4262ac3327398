#pragma once
// Pictures for the thumbnail tests that every system's decoder reads, made
// here without an image library, and the size of a JPEG read back.

#include <optional>
#include <string>
#include <string_view>

namespace zv_test {

struct PixelSize {
    int width = 0;
    int height = 0;
    bool operator==(const PixelSize&) const = default;
};

// An RGB PNG of that size: colours running from corner to corner, shaded by
// `seed`, so two pictures of one size still differ.
std::string png_picture(PixelSize size, unsigned seed = 0);

// The size a JPEG's frame header gives; no value when the bytes are not a
// JPEG with one.
std::optional<PixelSize> jpeg_size(std::string_view jpeg);

}  // namespace zv_test
