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

    png_alloc_size_t size = 0;
    if (png_image_write_get_memory_size(image, size, 0, pixels.data(), 0, nullptr)) {
        std::string out(size, '\0');
        if (png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr)) {
            out.resize(size);
            return out;
        }
    }
    error = image.message[0] ? image.message : "PNG 編碼失敗";
    return std::nullopt;
}

}  // namespace zv_core
