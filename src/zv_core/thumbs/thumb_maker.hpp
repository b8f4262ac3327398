#pragma once
// Small JPEG pictures of the pool's photos, made by the system's own image
// library: libvips on Linux, the Windows Imaging Component on Windows. A
// leaf: one file per system implements it.

#include <filesystem>
#include <optional>
#include <string>

namespace zv_core::thumbs {

// A JPEG of the picture in `file`, at most `long_side` pixels on its long
// side (never enlarged) and turned upright as its orientation tag says; no
// value when the file is not a picture this system can decode. Safe to
// call from any thread.
std::optional<std::string> make_jpeg(const std::filesystem::path& file, int long_side);

// Whether HEIC/HEIF photos can be decoded here (a build with libheif, or a
// Windows with the HEIF extension installed).
bool can_decode_heic();

}  // namespace zv_core::thumbs
