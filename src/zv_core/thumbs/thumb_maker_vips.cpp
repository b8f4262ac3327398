// Thumbnails through libvips: shrink-on-load for JPEG, HEIC through libheif,
// turned upright by the EXIF orientation.
//
// Pool names come from phones, and vips reads "name[options]" out of any
// file name it is given, so a file is only ever handed over as a descriptor
// we opened ourselves. Only the loaders of photo formats are taken: the rest
// (ImageMagick's among them) would put every parser of a large library in
// front of files anyone with the pass code can upload.
#include "zv_core/thumbs/thumb_maker.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "zv_core/thumbs/vips_library.hpp"

namespace zv_core::thumbs {

namespace {

// A picture larger than this after shrink-on-load is refused unread: a
// small file can claim a huge size, and decoding it would take minutes and
// gigabytes.
constexpr double kMostPixels = 100e6;
// libjpeg decodes at 1/8 scale without ever holding the full picture.
constexpr double kJpegShrink = 8.0;
constexpr int kQuality = 80;

constexpr std::array<std::string_view, 6> kPhotoLoaders{
    "jpegload_source", "pngload_source", "webpload_source", "gifload_source", "heifload_source", "tiffload_source"};

// libvips, once make_jpeg has found it open: every picture is made after that.
const VipsCalls& vips() {
    return *vips_calls();
}

struct Unref {
    void operator()(gpointer object) const { vips().g_object_unref(object); }
};
template <class T>
using Ref = std::unique_ptr<T, Unref>;

struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// The file opened for reading, when it is a plain file. The caller passes a
// path with its links already resolved, so a link found there now was put
// there since; a pipe or device would block or never end.
int open_plain_file(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool photo_loader(VipsSource* source) {
    const char* type = vips().vips_foreign_find_load_source(source);
    const char* nickname = type ? vips().vips_nickname_find(vips().g_type_from_name(type)) : nullptr;
    if (!nickname) return false;
    for (const std::string_view loader : kPhotoLoaders)
        if (loader == nickname) return true;
    return false;
}

// Reads only the header: whether the picture is small enough to decode.
bool decodable_size(VipsSource* source) {
    const Ref<VipsImage> header(vips().vips_image_new_from_source(source, "", "access", VIPS_ACCESS_SEQUENTIAL, nullptr));
    if (!header) return false;
    const char* loader = nullptr;
    const bool jpeg = vips().vips_image_get_string(header.get(), "vips-loader", &loader) == 0 && loader &&
                      std::string_view(loader) == "jpegload_source";
    const double shrink = jpeg ? kJpegShrink * kJpegShrink : 1.0;
    const double pixels = static_cast<double>(vips().vips_image_get_width(header.get())) *
                          static_cast<double>(vips().vips_image_get_page_height(header.get()));
    return pixels / shrink <= kMostPixels;
}

std::optional<std::string> thumbnail_jpeg(VipsSource* source, int long_side) {
    VipsImage* out = nullptr;
    if (vips().vips_thumbnail_source(source, &out, long_side, "height", long_side, "size", VIPS_SIZE_DOWN, nullptr) != 0)
        return std::nullopt;
    Ref<VipsImage> picture(out);
    // JPEG has no transparency: what was see-through shows on white, as a
    // browser would show it on the page.
    if (vips().vips_image_hasalpha(picture.get())) {
        VipsArrayDouble* white = vips().vips_array_double_newv(1, 255.0);
        VipsImage* flat = nullptr;
        const int failed = vips().vips_flatten(picture.get(), &flat, "background", white, nullptr);
        vips().vips_area_unref(VIPS_AREA(white));
        if (failed) return std::nullopt;
        picture.reset(flat);
    }
    void* buffer = nullptr;
    std::size_t length = 0;
    if (vips().vips_jpegsave_buffer(picture.get(), &buffer, &length, "Q", kQuality, "strip", TRUE, nullptr) != 0)
        return std::nullopt;
    std::string jpeg(static_cast<const char*>(buffer), length);
    vips().g_free(buffer);
    return jpeg;
}

std::optional<std::string> make_from(const std::filesystem::path& file, int long_side) {
    const Descriptor opened{open_plain_file(file)};
    if (opened.fd < 0) return std::nullopt;
    // The source keeps a copy of the descriptor of its own.
    const Ref<VipsSource> source(vips().vips_source_new_from_descriptor(opened.fd));
    if (!source || !photo_loader(source.get()) || !decodable_size(source.get())) return std::nullopt;
    return thumbnail_jpeg(source.get(), long_side);
}

}  // namespace

std::optional<std::string> make_jpeg(const std::filesystem::path& file, int long_side) {
    if (long_side <= 0 || !vips_calls()) return std::nullopt;
    auto jpeg = make_from(file, long_side);
    // The error text is kept for the whole process: it would only grow.
    if (!jpeg) vips().vips_error_clear();
    return jpeg;
}

bool can_decode_heic() {
    const VipsCalls* const opened = vips_calls();
    return opened && opened->vips_type_find("VipsOperation", "heifload_source") != 0 && heif_decodes_hevc();
}

}  // namespace zv_core::thumbs
