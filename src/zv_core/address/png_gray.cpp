#include "zv_core/address/png_gray.hpp"

#include <png.h>

#include <cstring>

namespace zv_core {

std::optional<std::string> png_gray(int width, int height, const std::vector<unsigned char>& pixels,
                                    std::string& error) {
    // The simplified writer catches libpng's errors itself and frees what it
    // allocated on every path, so nothing here can leak or jump.
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_GRAY;
    // The window draws a new code at every refresh: fast compression, and
    // one pass into a buffer of the largest possible size rather than a
    // second pass that only measures. Flat black and white modules compress
    // well either way.
    image.flags = PNG_IMAGE_FLAG_FAST;

    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
    std::string out(size, '\0');
    if (png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr)) {
        out.resize(size);
        return out;
    }
    error = image.message[0] ? image.message : "PNG 編碼失敗";
    return std::nullopt;
}

}  // namespace zv_core
