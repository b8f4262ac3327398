// The libvips thumbnail maker: photo formats become JPEGs of bounded size,
// upright, never enlarged; what is no photo, too large to decode, or not a
// plain file gives no picture. Photos are made here with libvips itself.
#include <sys/stat.h>

#include <gtest/gtest.h>
#include <vips/vips.h>

#include <memory>

#include "scoped_env.hpp"
#include "temp_dir.hpp"
#include "zv_core/thumbs/cache_dir.hpp"
#include "zv_core/thumbs/thumb_maker.hpp"

namespace {

using namespace zv_test;
using zv_core::thumbs::can_decode_heic;
using zv_core::thumbs::make_jpeg;

struct Unref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using Image = std::unique_ptr<VipsImage, Unref>;

Image take(VipsImage* image) {
    if (!image) ADD_FAILURE() << vips_error_buffer();
    return Image(image);
}

// A picture with its left half dark and its right half light, so a turn
// shows where the halves end up; `bands` 4 adds an alpha channel of `alpha`.
Image halves(int width, int height, int bands = 3, double alpha = 255) {
    VipsImage *x = nullptr, *light = nullptr, *rgb = nullptr, *out = nullptr;
    vips_xyz(&x, width, height, nullptr);
    const Image xyz = take(x);
    VipsImage* column = nullptr;
    vips_extract_band(xyz.get(), &column, 0, nullptr);
    const Image xs = take(column);
    vips_more_const1(xs.get(), &light, width / 2 - 1, nullptr);  // 255 where x >= width / 2
    const Image mask = take(light);
    VipsImage* joined[3] = {mask.get(), mask.get(), mask.get()};
    vips_bandjoin(joined, &rgb, 3, nullptr);
    Image picture = take(rgb);
    if (bands == 4) {
        vips_bandjoin_const1(picture.get(), &out, alpha, nullptr);
        picture = take(out);
    }
    VipsImage* cast = nullptr;
    vips_cast_uchar(picture.get(), &cast, nullptr);
    return take(cast);
}

Image read_jpeg(const std::string& jpeg) {
    VipsImage* image = vips_image_new_from_buffer(jpeg.data(), jpeg.size(), "", nullptr);
    return take(image);
}

std::string loader_of(const std::string& bytes) {
    const char* loader = vips_foreign_find_load_buffer(bytes.data(), bytes.size());
    return loader ? vips_nickname_find(g_type_from_name(loader)) : "";
}

double brightness_at(VipsImage* image, int x, int y) {
    double* values = nullptr;
    int n = 0;
    if (vips_getpoint(image, &values, &n, x, y, nullptr) != 0) return -1;
    const double first = values[0];
    g_free(values);
    return first;
}

struct ThumbsMaker : ::testing::Test {
    static void SetUpTestSuite() { ASSERT_EQ(vips_init("zv_core_tests"), 0); }

    // `image` saved as `name` in the format its suffix names. Through a
    // buffer: vips would read options out of a file name it is given.
    fs::path saved(VipsImage* image, const std::string& name) {
        const fs::path path = dir / name;
        void* buffer = nullptr;
        std::size_t length = 0;
        if (vips_image_write_to_buffer(image, path.extension().c_str(), &buffer, &length, nullptr) != 0) {
            ADD_FAILURE() << name << ": " << vips_error_buffer();
            vips_error_clear();
            return path;
        }
        write_file(path, std::string_view(static_cast<const char*>(buffer), length));
        g_free(buffer);
        return path;
    }

    TempDir dir;
};

TEST_F(ThumbsMaker, PhotoFormatsBecomeSmallJpegsOfTheSameShape) {
    const Image landscape = halves(640, 480);
    const Image portrait = halves(300, 500);
    const struct {
        const char* name;
        VipsImage* image;
        int width, height;
    } cases[] = {
        {"photo.jpg", landscape.get(), 256, 192},
        {"photo.png", landscape.get(), 256, 192},
        {"photo.webp", landscape.get(), 256, 192},
        {"photo.gif", landscape.get(), 256, 192},
        {"photo.tif", landscape.get(), 256, 192},
        {"tall.jpg", portrait.get(), 154, 256},
        {"tall.png", portrait.get(), 154, 256},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto jpeg = make_jpeg(saved(c.image, c.name), 256);
        ASSERT_TRUE(jpeg);
        EXPECT_EQ(loader_of(*jpeg), "jpegload_buffer");
        const Image out = read_jpeg(*jpeg);
        EXPECT_EQ(vips_image_get_width(out.get()), c.width);
        EXPECT_EQ(vips_image_get_height(out.get()), c.height);
        // The left side stays dark and the right side light.
        EXPECT_LT(brightness_at(out.get(), 2, c.height / 2), 60);
        EXPECT_GT(brightness_at(out.get(), c.width - 3, c.height / 2), 200);
    }
}

TEST_F(ThumbsMaker, NeverEnlargedAndStrippedOfMetadata) {
    const Image small = halves(100, 60);
    vips_image_set_int(small.get(), VIPS_META_ORIENTATION, 1);
    const fs::path path = saved(small.get(), "small.jpg");
    ASSERT_NE(vips_image_get_typeof(read_jpeg(read_file(path)).get(), VIPS_META_EXIF_NAME), 0u) << "the photo has one";
    const auto jpeg = make_jpeg(path, 256);
    ASSERT_TRUE(jpeg);
    const Image out = read_jpeg(*jpeg);
    EXPECT_EQ(vips_image_get_width(out.get()), 100);
    EXPECT_EQ(vips_image_get_height(out.get()), 60);
    EXPECT_EQ(vips_image_get_typeof(out.get(), VIPS_META_EXIF_NAME), 0u) << "no EXIF block left";
}

TEST_F(ThumbsMaker, ExifOrientationIsTurnedUpright) {
    // Orientation 6: the stored picture is shown turned a quarter clockwise,
    // so its left (dark) half ends up on top.
    const Image stored = halves(400, 200);
    vips_image_set_int(stored.get(), VIPS_META_ORIENTATION, 6);
    const auto jpeg = make_jpeg(saved(stored.get(), "turned.jpg"), 256);
    ASSERT_TRUE(jpeg);
    const Image out = read_jpeg(*jpeg);
    ASSERT_EQ(vips_image_get_width(out.get()), 128);
    ASSERT_EQ(vips_image_get_height(out.get()), 256);
    EXPECT_LT(brightness_at(out.get(), 64, 3), 60);
    EXPECT_GT(brightness_at(out.get(), 64, 252), 200);
}

TEST_F(ThumbsMaker, TransparentPartsShowWhite) {
    const Image clear = halves(64, 64, 4, 0);
    const auto jpeg = make_jpeg(saved(clear.get(), "clear.png"), 256);
    ASSERT_TRUE(jpeg);
    const Image out = read_jpeg(*jpeg);
    EXPECT_GT(brightness_at(out.get(), 2, 32), 240) << "the dark half was see-through";
}

TEST_F(ThumbsMaker, HeicPhotos) {
    if (!can_decode_heic()) GTEST_SKIP() << "this libvips or libheif cannot decode HEIC";
    const Image photo = halves(640, 480);
    std::string why;
    const fs::path path = dir / "IMG_0001.HEIC";
    // Debian's libheif encodes HEVC through x265; a build without it cannot
    // make the fixture.
    if (vips_heifsave(photo.get(), path.c_str(), "compression", VIPS_FOREIGN_HEIF_COMPRESSION_HEVC, nullptr) != 0) {
        why = vips_error_buffer();
        vips_error_clear();
        GTEST_SKIP() << "this libheif cannot encode HEVC to make a HEIC fixture: " << why;
    }
    const auto jpeg = make_jpeg(path, 256);
    ASSERT_TRUE(jpeg);
    const Image out = read_jpeg(*jpeg);
    EXPECT_EQ(vips_image_get_width(out.get()), 256);
    EXPECT_EQ(vips_image_get_height(out.get()), 192);
    const auto preview = make_jpeg(path, 2048);
    ASSERT_TRUE(preview);
    EXPECT_EQ(vips_image_get_width(read_jpeg(*preview).get()), 640);
}

// vips reads "name[options]" out of a file name it is given; the maker
// gives it none, so such a name is a file like any other.
TEST_F(ThumbsMaker, OptionsInAFileNameAreJustTheName) {
    saved(halves(400, 200).get(), "b.jpg");
    const fs::path bracketed = dir / "b.jpg[shrink=2]";
    fs::rename(saved(halves(100, 300).get(), "tall.jpg"), bracketed);
    const auto jpeg = make_jpeg(bracketed, 256);
    ASSERT_TRUE(jpeg);
    const Image out = read_jpeg(*jpeg);
    EXPECT_EQ(vips_image_get_width(out.get()), 85);
    EXPECT_EQ(vips_image_get_height(out.get()), 256);
}

TEST_F(ThumbsMaker, NoPictureForWhatIsNotAPhotoFile) {
    const std::string png = [&] {
        const fs::path path = saved(halves(64, 64).get(), "whole.png");
        return read_file(path);
    }();
    write_file(dir / "notes.jpg", "just some text");
    write_file(dir / "empty.png", "");
    write_file(dir / "cut.png", png.substr(0, 40));
    saved(halves(64, 64).get(), "picture.ppm");  // a format vips reads, but no photo's
    write_file(dir / "page.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>");
    fs::create_directories(dir / "folder.jpg");
    ASSERT_EQ(::mkfifo((dir / "pipe.jpg").c_str(), 0600), 0);
    // The maker is given paths with their links resolved: a link found
    // there was put in place since.
    fs::create_symlink(dir / "whole.png", dir / "link.png");
    for (const char* name :
         {"notes.jpg", "empty.png", "cut.png", "picture.ppm", "page.svg", "folder.jpg", "pipe.jpg", "missing.jpg",
          "link.png"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(make_jpeg(dir / name, 256));
    }
    EXPECT_TRUE(make_jpeg(dir / "whole.png", 256)) << "the same bytes whole do decode";
}

TEST_F(ThumbsMaker, RefusesHugePicturesUnlessShrinkOnLoadMakesThemCheap) {
    VipsImage* black = nullptr;
    ASSERT_EQ(vips_black(&black, 12000, 9000, nullptr), 0);  // 108 megapixels
    const Image big = take(black);
    VipsImage* cast = nullptr;
    vips_cast_uchar(big.get(), &cast, nullptr);
    const Image bytes = take(cast);
    ASSERT_EQ(vips_pngsave(bytes.get(), (dir / "big.png").c_str(), "compression", 1, nullptr), 0);
    ASSERT_EQ(vips_jpegsave(bytes.get(), (dir / "big.jpg").c_str(), nullptr), 0);
    EXPECT_FALSE(make_jpeg(dir / "big.png", 256));
    const auto jpeg = make_jpeg(dir / "big.jpg", 256);
    ASSERT_TRUE(jpeg) << "JPEG decodes at an eighth of the size";
    EXPECT_EQ(vips_image_get_width(read_jpeg(*jpeg).get()), 256);
}

TEST(ThumbsCacheDir, ZenvelThumbnailsUnderTheXdgCacheHome) {
    const struct {
        std::optional<std::string> xdg_cache_home, home;
        fs::path expected;
    } cases[] = {
        {"/var/cache/me", "/home/me", "/var/cache/me/zenvel/thumbnails"},
        {std::nullopt, "/home/me", "/home/me/.cache/zenvel/thumbnails"},
        {"relative/cache", "/home/me", "/home/me/.cache/zenvel/thumbnails"},  // invalid: ignored
        {"", "/home/me", "/home/me/.cache/zenvel/thumbnails"},
        {std::nullopt, std::nullopt, fs::path()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xdg_cache_home.value_or("(unset)") + " " + c.home.value_or("(unset)"));
        ScopedEnv cache("XDG_CACHE_HOME", c.xdg_cache_home);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(zv_core::thumbs::cache_dir(), c.expected);
    }
}

}  // namespace
