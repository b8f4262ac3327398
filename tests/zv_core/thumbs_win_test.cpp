// Thumbnails made by the Windows Imaging Component. The pictures are written
// at test time by WIC's own encoders (TIFFs with an orientation tag and the
// EXIF block of a JPEG by hand), and every result is read back with WIC.
#include <windows.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base64_decode.hpp"
#include "scoped_env.hpp"
#include "temp_dir.hpp"
#include "zv_core/text/text.hpp"
#include "zv_core/thumbs/cache_dir.hpp"
#include "zv_core/thumbs/thumb_maker.hpp"

namespace {

using Microsoft::WRL::ComPtr;
using namespace zv_test;
using zv_core::thumbs::make_jpeg;

struct Bgra {
    BYTE b, g, r, a;
};
constexpr Bgra kRed{0, 0, 255, 255};
constexpr Bgra kGreen{0, 255, 0, 255};
constexpr Bgra kBlue{255, 0, 0, 255};
constexpr Bgra kBlack{0, 0, 0, 255};
constexpr Bgra kWhite{255, 255, 255, 255};
constexpr Bgra kClear{0, 0, 0, 0};

// A picture of four flat quadrants: where each lands after scaling and
// turning shows what was done to it.
struct Quadrants {
    Bgra top_left, top_right, bottom_left, bottom_right;
};
constexpr Quadrants kFour{kRed, kGreen, kBlue, kBlack};

Bgra colour_at(const Quadrants& q, UINT x, UINT y, UINT width, UINT height) {
    const bool right = x >= width / 2;
    if (y < height / 2) return right ? q.top_right : q.top_left;
    return right ? q.bottom_right : q.bottom_left;
}

std::string hglobal_bytes(IStream* stream) {
    HGLOBAL memory = nullptr;
    STATSTG stat{};
    if (FAILED(::GetHGlobalFromStream(stream, &memory)) || FAILED(stream->Stat(&stat, STATFLAG_NONAME))) return {};
    std::string bytes(static_cast<const char*>(::GlobalLock(memory)), static_cast<std::size_t>(stat.cbSize.QuadPart));
    ::GlobalUnlock(memory);
    return bytes;
}

struct Decoded {
    GUID container;
    UINT width;
    UINT height;
    std::vector<BYTE> bgr;

    Bgra at(UINT x, UINT y) const {
        const BYTE* p = &bgr[(std::size_t{y} * width + x) * 3];
        return {p[0], p[1], p[2], 255};
    }
};

// COM on the test's thread and WIC's factory, to write fixtures and read
// the results back.
class ThumbsWin : public ::testing::Test {
protected:
    ThumbsWin() {
        com_ = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_MULTITHREADED));
        ::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&wic_));
    }
    ~ThumbsWin() override {
        wic_.Reset();
        if (com_) ::CoUninitialize();
    }

    // The picture as WIC's own encoder for `container` writes it, from
    // pixels in `format` (24bppBGR, 32bppBGRA, or 8bppIndexed with the four
    // colours as its palette); empty when that encoder will not take them.
    std::string encode(const GUID& container, const WICPixelFormatGUID& format, UINT width, UINT height,
                       const Quadrants& q) {
        const bool indexed = format == GUID_WICPixelFormat8bppIndexed;
        const Bgra palette_colours[] = {q.top_left, q.top_right, q.bottom_left, q.bottom_right};
        const UINT depth = indexed ? 1 : format == GUID_WICPixelFormat32bppBGRA ? 4 : 3;
        std::vector<BYTE> pixels;
        for (UINT y = 0; y < height; ++y) {
            for (UINT x = 0; x < width; ++x) {
                const Bgra c = colour_at(q, x, y, width, height);
                if (indexed) {
                    pixels.push_back(static_cast<BYTE>((y >= height / 2) * 2 + (x >= width / 2)));
                    continue;
                }
                pixels.insert(pixels.end(), {c.b, c.g, c.r});
                if (depth == 4) pixels.push_back(c.a);
            }
        }
        ComPtr<IStream> stream;
        ComPtr<IWICBitmapEncoder> encoder;
        ComPtr<IWICBitmapFrameEncode> frame;
        ComPtr<IPropertyBag2> options;
        ComPtr<IWICPalette> palette;
        WICPixelFormatGUID chosen = format;
        if (FAILED(::CreateStreamOnHGlobal(nullptr, TRUE, &stream)) ||
            FAILED(wic_->CreateEncoder(container, nullptr, &encoder)) ||
            FAILED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)) ||
            FAILED(encoder->CreateNewFrame(&frame, &options)) || FAILED(frame->Initialize(options.Get())) ||
            FAILED(frame->SetSize(width, height)) || FAILED(frame->SetPixelFormat(&chosen)) || chosen != format)
            return {};
        if (indexed) {
            WICColor colours[4];
            for (int i = 0; i < 4; ++i) {
                const Bgra c = palette_colours[i];
                colours[i] = (WICColor{c.a} << 24) | (WICColor{c.r} << 16) | (WICColor{c.g} << 8) | c.b;
            }
            if (FAILED(wic_->CreatePalette(&palette)) || FAILED(palette->InitializeCustom(colours, 4)) ||
                FAILED(frame->SetPalette(palette.Get())))
                return {};
        }
        if (FAILED(frame->WritePixels(height, width * depth, static_cast<UINT>(pixels.size()), pixels.data())) ||
            FAILED(frame->Commit()) || FAILED(encoder->Commit()))
            return {};
        return hglobal_bytes(stream.Get());
    }

    // A black PNG of one bit a pixel: a picture of hundreds of millions of
    // pixels in a file of a few kilobytes.
    std::string black_png(UINT width, UINT height) {
        const UINT stride = (width + 7) / 8;
        constexpr UINT kBand = 1024;
        const std::vector<BYTE> band(std::size_t{stride} * kBand, 0);
        ComPtr<IStream> stream;
        ComPtr<IWICBitmapEncoder> encoder;
        ComPtr<IWICBitmapFrameEncode> frame;
        ComPtr<IPropertyBag2> options;
        WICPixelFormatGUID format = GUID_WICPixelFormatBlackWhite;
        if (FAILED(::CreateStreamOnHGlobal(nullptr, TRUE, &stream)) ||
            FAILED(wic_->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) ||
            FAILED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)) ||
            FAILED(encoder->CreateNewFrame(&frame, &options)) || FAILED(frame->Initialize(options.Get())) ||
            FAILED(frame->SetSize(width, height)) || FAILED(frame->SetPixelFormat(&format)) ||
            format != GUID_WICPixelFormatBlackWhite)
            return {};
        for (UINT done = 0; done < height;) {
            const UINT rows = std::min(kBand, height - done);
            if (FAILED(frame->WritePixels(rows, stride, rows * stride, const_cast<BYTE*>(band.data())))) return {};
            done += rows;
        }
        if (FAILED(frame->Commit()) || FAILED(encoder->Commit())) return {};
        return hglobal_bytes(stream.Get());
    }

    std::optional<Decoded> decode(const std::string& bytes) {
        std::vector<BYTE> copy(bytes.begin(), bytes.end());
        ComPtr<IWICStream> stream;
        ComPtr<IWICBitmapDecoder> decoder;
        ComPtr<IWICBitmapFrameDecode> frame;
        ComPtr<IWICFormatConverter> bgr;
        Decoded out{};
        if (copy.empty() || FAILED(wic_->CreateStream(&stream)) ||
            FAILED(stream->InitializeFromMemory(copy.data(), static_cast<DWORD>(copy.size()))) ||
            FAILED(wic_->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand, &decoder)) ||
            FAILED(decoder->GetContainerFormat(&out.container)) || FAILED(decoder->GetFrame(0, &frame)) ||
            FAILED(frame->GetSize(&out.width, &out.height)) || FAILED(wic_->CreateFormatConverter(&bgr)) ||
            FAILED(bgr->Initialize(frame.Get(), GUID_WICPixelFormat24bppBGR, WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom)))
            return std::nullopt;
        out.bgr.resize(std::size_t{out.width} * out.height * 3);
        if (FAILED(bgr->CopyPixels(nullptr, out.width * 3, static_cast<UINT>(out.bgr.size()), out.bgr.data())))
            return std::nullopt;
        return out;
    }

    // Whether this system's WIC has a decoder for the container.
    bool has_decoder(const GUID& container) {
        ComPtr<IEnumUnknown> decoders;
        if (FAILED(wic_->CreateComponentEnumerator(WICDecoder, WICComponentEnumerateDefault, &decoders)))
            return false;
        ComPtr<IUnknown> entry;
        while (decoders->Next(1, entry.ReleaseAndGetAddressOf(), nullptr) == S_OK) {
            ComPtr<IWICBitmapDecoderInfo> info;
            GUID format{};
            if (SUCCEEDED(entry.As(&info)) && SUCCEEDED(info->GetContainerFormat(&format)) && format == container)
                return true;
        }
        return false;
    }

    // Whether a decoder of this WIC reads the EXIF orientation of a JPEG.
    bool reads_jpeg_orientation(const std::string& jpeg) {
        std::vector<BYTE> copy(jpeg.begin(), jpeg.end());
        ComPtr<IWICStream> stream;
        ComPtr<IWICBitmapDecoder> decoder;
        ComPtr<IWICBitmapFrameDecode> frame;
        ComPtr<IWICMetadataQueryReader> reader;
        PROPVARIANT value;
        ::PropVariantInit(&value);
        const bool read =
            SUCCEEDED(wic_->CreateStream(&stream)) &&
            SUCCEEDED(stream->InitializeFromMemory(copy.data(), static_cast<DWORD>(copy.size()))) &&
            SUCCEEDED(wic_->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand, &decoder)) &&
            SUCCEEDED(decoder->GetFrame(0, &frame)) && SUCCEEDED(frame->GetMetadataQueryReader(&reader)) &&
            SUCCEEDED(reader->GetMetadataByName(L"/app1/ifd/{ushort=274}", &value));
        ::PropVariantClear(&value);
        return read;
    }

    // The thumbnail of `bytes` stored under `name`, read back.
    std::optional<Decoded> thumb_of(const std::string& bytes, const char* name, int long_side = 256) {
        const fs::path file = dir_ / name;
        write_file(file, bytes);
        const auto jpeg = make_jpeg(file, long_side);
        if (!jpeg) return std::nullopt;
        return decode(*jpeg);
    }

    ComPtr<IWICImagingFactory> wic_;
    TempDir dir_;

private:
    bool com_ = false;
};

bool looks_like(Bgra seen, Bgra expected) {
    const auto close = [](BYTE a, BYTE b) { return (a > b ? a - b : b - a) <= 64; };
    return close(seen.b, expected.b) && close(seen.g, expected.g) && close(seen.r, expected.r);
}

std::string describe(Bgra c) {
    return "BGR(" + std::to_string(c.b) + "," + std::to_string(c.g) + "," + std::to_string(c.r) + ")";
}

// A JPEG thumbnail with the quadrants of `q` where they belong.
void expect_jpeg_of(const std::optional<Decoded>& thumb, UINT width, UINT height, const Quadrants& q) {
    ASSERT_TRUE(thumb) << "no thumbnail, or not one WIC can read";
    EXPECT_EQ(thumb->container, GUID_ContainerFormatJpeg);
    ASSERT_EQ(thumb->width, width);
    ASSERT_EQ(thumb->height, height);
    for (const UINT y : {height / 4, height * 3 / 4}) {
        for (const UINT x : {width / 4, width * 3 / 4}) {
            const Bgra expected = colour_at(q, x, y, width, height);
            EXPECT_TRUE(looks_like(thumb->at(x, y), expected))
                << "at " << x << "," << y << ": " << describe(thumb->at(x, y)) << ", expected " << describe(expected);
        }
    }
}

void put_le(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// An uncompressed RGB TIFF written by hand, since no WIC encoder here
// writes an orientation tag.
std::string tiff_with_orientation(UINT width, UINT height, const Quadrants& q, int orientation) {
    struct Entry {
        std::uint16_t tag, type;
        std::uint32_t count, value;
    };
    constexpr std::uint16_t kShort = 3, kLong = 4;
    constexpr std::uint32_t kEntries = 10;
    constexpr std::uint32_t kIfd = 8, kBitsAt = kIfd + 2 + kEntries * 12 + 4, kPixelsAt = kBitsAt + 6;
    const std::uint32_t pixel_bytes = width * height * 3;
    const Entry entries[kEntries] = {
        {256, kLong, 1, width},       {257, kLong, 1, height},  {258, kShort, 3, kBitsAt},
        {259, kShort, 1, 1},          {262, kShort, 1, 2},      {273, kLong, 1, kPixelsAt},
        {274, kShort, 1, static_cast<std::uint32_t>(orientation)}, {277, kShort, 1, 3},
        {278, kLong, 1, height},      {279, kLong, 1, pixel_bytes},
    };
    std::string out = "II*";
    out.push_back('\0');
    put_le(out, kIfd, 4);
    put_le(out, kEntries, 2);
    for (const Entry& e : entries) {
        put_le(out, e.tag, 2);
        put_le(out, e.type, 2);
        put_le(out, e.count, 4);
        put_le(out, e.value, 4);  // a single short sits in the first two bytes
    }
    put_le(out, 0, 4);  // no next IFD
    for (int i = 0; i < 3; ++i) put_le(out, 8, 2);
    for (UINT y = 0; y < height; ++y) {
        for (UINT x = 0; x < width; ++x) {
            const Bgra c = colour_at(q, x, y, width, height);
            out.append({static_cast<char>(c.r), static_cast<char>(c.g), static_cast<char>(c.b)});
        }
    }
    return out;
}

// The JPEG with an EXIF block holding only the orientation tag, right
// after its start marker.
std::string with_exif_orientation(std::string jpeg, int orientation) {
    const char app1[] = {'\xFF', '\xE1', 0, 34, 'E', 'x', 'i', 'f', 0, 0,
                         'M', 'M', 0, 42, 0, 0, 0, 8,                        // big-endian TIFF header
                         0, 1,                                               // one entry
                         1, 0x12, 0, 3, 0, 0, 0, 1, 0, static_cast<char>(orientation), 0, 0,
                         0, 0, 0, 0};                                        // no next IFD
    jpeg.insert(2, app1, sizeof app1);
    return jpeg;
}

// Each orientation, with the stored quadrants where they are seen.
struct Upright {
    int orientation;
    Quadrants seen;
};
constexpr Upright kUpright[] = {
    {1, {kRed, kGreen, kBlue, kBlack}},  {2, {kGreen, kRed, kBlack, kBlue}},
    {3, {kBlack, kBlue, kGreen, kRed}},  {4, {kBlue, kBlack, kRed, kGreen}},
    {5, {kRed, kBlue, kGreen, kBlack}},  {6, {kBlue, kRed, kBlack, kGreen}},
    {7, {kBlack, kGreen, kBlue, kRed}},  {8, {kGreen, kBlack, kRed, kBlue}},
};

TEST_F(ThumbsWin, EachWicFormatBecomesASmallerJpegOfTheSamePicture) {
    const struct {
        const char* name;
        GUID container;
        WICPixelFormatGUID format;
    } cases[] = {
        {"照片.png", GUID_ContainerFormatPng, GUID_WICPixelFormat32bppBGRA},
        {"調色盤.png", GUID_ContainerFormatPng, GUID_WICPixelFormat8bppIndexed},
        {"照片.jpg", GUID_ContainerFormatJpeg, GUID_WICPixelFormat24bppBGR},
        {"照片.bmp", GUID_ContainerFormatBmp, GUID_WICPixelFormat24bppBGR},
        {"動畫.gif", GUID_ContainerFormatGif, GUID_WICPixelFormat8bppIndexed},
        {"掃描.tif", GUID_ContainerFormatTiff, GUID_WICPixelFormat24bppBGR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string picture = encode(c.container, c.format, 400, 200, kFour);
        ASSERT_FALSE(picture.empty()) << "WIC's encoder would not write the fixture";
        expect_jpeg_of(thumb_of(picture, c.name), 256, 128, kFour);
    }
}

TEST_F(ThumbsWin, LongSideBoundedAspectKeptNeverEnlarged) {
    const struct {
        UINT width, height;
        int long_side;
        UINT expected_width, expected_height;
    } cases[] = {
        {400, 200, 256, 256, 128}, {200, 400, 256, 128, 256}, {300, 300, 256, 256, 256},
        {1000, 3, 256, 256, 1},    {333, 100, 100, 100, 30},  {40, 30, 256, 40, 30},
        {256, 100, 256, 256, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " to " + std::to_string(c.long_side));
        const auto thumb =
            thumb_of(encode(GUID_ContainerFormatPng, GUID_WICPixelFormat24bppBGR, c.width, c.height, kFour), "a.png",
                     c.long_side);
        ASSERT_TRUE(thumb);
        EXPECT_EQ(thumb->container, GUID_ContainerFormatJpeg);
        EXPECT_EQ(thumb->width, c.expected_width);
        EXPECT_EQ(thumb->height, c.expected_height);
    }
}

TEST_F(ThumbsWin, TiffTurnedUprightAsItsOrientationTagSays) {
    for (const Upright& c : kUpright) {
        SCOPED_TRACE("orientation " + std::to_string(c.orientation));
        const bool turned = c.orientation >= 5;
        const auto thumb = thumb_of(tiff_with_orientation(400, 200, kFour, c.orientation), "scan.tif");
        expect_jpeg_of(thumb, turned ? 128 : 256, turned ? 256 : 128, c.seen);
    }
}

TEST_F(ThumbsWin, JpegTurnedUprightAsItsExifSays) {
    const std::string plain = encode(GUID_ContainerFormatJpeg, GUID_WICPixelFormat24bppBGR, 400, 200, kFour);
    ASSERT_FALSE(plain.empty());
    if (!reads_jpeg_orientation(with_exif_orientation(plain, 6)))
        GTEST_SKIP() << "this WIC's JPEG decoder reads no EXIF block (wine's has no metadata readers for JPEG)";
    for (const Upright& c : kUpright) {
        SCOPED_TRACE("orientation " + std::to_string(c.orientation));
        const bool turned = c.orientation >= 5;
        const auto thumb = thumb_of(with_exif_orientation(plain, c.orientation), "IMG_0001.jpg");
        expect_jpeg_of(thumb, turned ? 128 : 256, turned ? 256 : 128, c.seen);
    }
}

TEST_F(ThumbsWin, TransparentPartsShowWhite) {
    const Quadrants with_hole{kRed, kClear, kBlue, kBlack};
    const auto thumb = thumb_of(encode(GUID_ContainerFormatPng, GUID_WICPixelFormat32bppBGRA, 400, 200, with_hole),
                                "sticker.png");
    expect_jpeg_of(thumb, 256, 128, {kRed, kWhite, kBlue, kBlack});
}

TEST_F(ThumbsWin, ReadsAFileAnUploadIsStillWriting) {
    const fs::path file = dir_ / "上傳中.png";
    write_file(file, encode(GUID_ContainerFormatPng, GUID_WICPixelFormat24bppBGR, 400, 200, kFour));
    // As an upload holds its file: writing, letting others only read.
    const HANDLE writer = ::CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    const auto jpeg = make_jpeg(file, 256);
    ::CloseHandle(writer);
    ASSERT_TRUE(jpeg);
    expect_jpeg_of(decode(*jpeg), 256, 128, kFour);
}

TEST_F(ThumbsWin, NoValueForWhatIsNotAPicture) {
    // A BMP header that claims 20000 x 20000 pixels and brings none.
    std::string huge_bmp = "BM";
    put_le(huge_bmp, 54, 4);
    put_le(huge_bmp, 0, 4);
    put_le(huge_bmp, 54, 4);
    for (const std::uint32_t v : {40u, 20000u, 20000u}) put_le(huge_bmp, v, 4);
    put_le(huge_bmp, 1, 2);
    put_le(huge_bmp, 24, 2);
    for (int i = 0; i < 6; ++i) put_le(huge_bmp, 0, 4);
    const std::string picture = encode(GUID_ContainerFormatPng, GUID_WICPixelFormat24bppBGR, 40, 30, kFour);

    write_file(dir_ / "random.jpg", random_bytes(4096));
    write_file(dir_ / "notes.png", "只是文字，不是圖片。\n");
    write_file(dir_ / "empty.gif", "");
    write_file(dir_ / "huge.bmp", huge_bmp);
    write_file(dir_ / "fine.png", picture);
    fs::create_directories(dir_ / "folder.jpg");
    const struct {
        const char* name;
        int long_side;
    } cases[] = {
        {"random.jpg", 256}, {"notes.png", 256}, {"empty.gif", 256}, {"missing.jpg", 256},
        {"folder.jpg", 256}, {"huge.bmp", 256},  {"fine.png", 0},    {"fine.png", -5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.long_side));
        EXPECT_FALSE(make_jpeg(dir_ / c.name, c.long_side));
    }
    EXPECT_TRUE(make_jpeg(dir_ / "fine.png", 256));  // the same file at a real size
}

TEST_F(ThumbsWin, PicturesOfMoreThan2To28PixelsAreRefused) {
    // One row more than 16384 x 16384. WIC would decode it (slowly): it is
    // refused by its size alone.
    const std::string picture = black_png(16384, 16385);
    ASSERT_FALSE(picture.empty()) << "WIC's encoder would not write the fixture";
    EXPECT_FALSE(thumb_of(picture, "panorama.png"));
}

// Formats WIC decodes only with an extension, which WIC cannot write: tiny
// fixtures of the same 64 x 32 quadrant picture, made by libwebp and by
// libheif with x265.
constexpr const char* kWebp =
    "UklGRoAAAABXRUJQVlA4IHQAAAAwBgCdASpAACAAPi0QhkKhoQ36AAwBYlkAMkNQX4B+AGwW8A/AD9iP6rzhmgXYD9ds77DVlr+3ggiAAP74fCfG"
    "4G1SVQp0DWbafgZOm4kUpi/U0wV5kY0/2f/a90HiPffilV3cu/9pYxWpgGA4VUt2nvigAA==";
constexpr const char* kHeic =
    "AAAAHGZ0eXBoZWljAAAAAG1pZjFoZWljbWlhZgAAAa1tZXRhAAAAAAAAACFoZGxyAAAAAAAAAABwaWN0AAAAAAAAAAAAAAAAAAAA"
    "AA5waXRtAAAAAAACAAAAEGlkYXQAAAAAAEAAIAAAADhpbG9jAQAAAERAAAIAAQAAAAAAAAHRAAEAAAAAAAAAxwACAAEAAAAAAAAA"
    "AQAAAAAAAAAIAAAAOGlpbmYAAAAAAAIAAAAVaW5mZQIAAAEAAQAAaHZjMQAAAAAVaW5mZQIAAAAAAgAAZ3JpZAAAAADYaXBycAAA"
    "ALZpcGNvAAAAdmh2Y0MBA3AAAAAAAAAAAAAe8AD8/fj4AAAPAyAAAQAYQAEMAf//A3AAAAMAkAAAAwAAAwAeugJAIQABACpCAQED"
    "cAAAAwCQAAADAAADAB6gIIEFlurkprm4EBAwIAAAAwAgAAADACEiAAEABkQBwXPAiQAAABRpc3BlAAAAAAAAAEAAAABAAAAAFGlz"
    "cGUAAAAAAAAAQAAAACAAAAAQcGl4aQAAAAADCAgIAAAAGmlwbWEAAAAAAAAAAgABAoECAAICA4QAAAAaaXJlZgAAAAAAAAAOZGlt"
    "ZwACAAEAAQAAAM9tZGF0AAAAwygBrwT42/Lo4w3/YKqf/9lT+//pV3LfPjL/peqkv9Rcv//uZSSxiA7n/Z6utezT+c0m0RRjpB8M"
    "UOPhSjakvPAy8mVbRovYpTGVmqU5vTIUf8P5//6RQH/8lVoJYCG/5w/Yfsskf/lVUuQfqDWczw2DFN6YtqC5x+EjpzyijcoOBQRp"
    "PLtXCZ3wWT+n+V/LLOAgDPjqXT9zvgO+Cyf0/yv5ZVxzQU0Ghxk28rSu1pCx1j2bIyTE2q//RJYIWiM0HqpXVw==";

TEST_F(ThumbsWin, WebpWhereWicHasItsDecoder) {
    if (!has_decoder(GUID_ContainerFormatWebp))
        GTEST_SKIP() << "no WebP decoder in this WIC (wine has none; Windows has it with the WebP extension)";
    expect_jpeg_of(thumb_of(*base64_decode(kWebp), "貼圖.webp"), 64, 32, kFour);
}

TEST_F(ThumbsWin, HeicWhereTheHeifExtensionIsInstalled) {
    // Whether HEIC is said to be decodable is whether WIC lists a HEIF
    // decoder, looked for here by the file type it names.
    bool heic_decoder = false;
    ComPtr<IEnumUnknown> decoders;
    ASSERT_TRUE(SUCCEEDED(wic_->CreateComponentEnumerator(WICDecoder, WICComponentEnumerateDefault, &decoders)));
    ComPtr<IUnknown> entry;
    while (decoders->Next(1, entry.ReleaseAndGetAddressOf(), nullptr) == S_OK) {
        ComPtr<IWICBitmapDecoderInfo> info;
        wchar_t types[256] = {};
        UINT length = 0;
        if (SUCCEEDED(entry.As(&info)) && SUCCEEDED(info->GetFileExtensions(256, types, &length)))
            heic_decoder = heic_decoder || zv_core::ascii_lower(zv_core::native_utf8(types)).find(".heic") != std::string::npos;
    }
    EXPECT_EQ(zv_core::thumbs::can_decode_heic(), heic_decoder);
    if (!zv_core::thumbs::can_decode_heic())
        GTEST_SKIP() << "no HEIF decoder in this WIC (wine has none; Windows has it with the HEIF extension)";
    expect_jpeg_of(thumb_of(*base64_decode(kHeic), "IMG_0002.HEIC"), 64, 32, kFour);
}

TEST(ThumbsCacheDir, ZenvelThumbnailsUnderTheLocalAppDataFolder) {
    // Windows (and wine) give every process the same folder as LOCALAPPDATA.
    const auto local = get_env("LOCALAPPDATA");
    ASSERT_TRUE(local);
    EXPECT_EQ(zv_core::thumbs::cache_dir(), zv_core::utf8_path(*local) / "Zenvel" / "Thumbnails");
}

}  // namespace
