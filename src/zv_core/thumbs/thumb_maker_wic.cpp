// Windows leaf of the thumbnail maker: the Windows Imaging Component decodes
// frame 0, scales it (a JPEG decoder then scales while it decodes), and
// encodes the upright result as a JPEG in memory.
#include <windows.h>
#include <objbase.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "zv_core/thumbs/thumb_maker.hpp"

namespace zv_core::thumbs {

namespace {

using Microsoft::WRL::ComPtr;

// More pixels than any camera makes: a header claiming more is refused
// before anything is decoded.
constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 28;
constexpr float kJpegQuality = 0.8f;

// Connection threads have no COM of their own. A thread that already has it
// in the other apartment mode can still use WIC, which is free-threaded.
class ComScope {
public:
    ComScope() {
        const HRESULT hr = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        ours_ = SUCCEEDED(hr);
        usable_ = ours_ || hr == RPC_E_CHANGED_MODE;
    }
    ~ComScope() {
        if (ours_) ::CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

    bool usable() const { return usable_; }

private:
    bool ours_ = false;
    bool usable_ = false;
};

class FileHandle {
public:
    explicit FileHandle(HANDLE h) : h_(h) {}
    ~FileHandle() {
        if (h_ != INVALID_HANDLE_VALUE) ::CloseHandle(h_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    HANDLE get() const { return h_; }
    explicit operator bool() const { return h_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE h_;
};

struct Size {
    UINT width;
    UINT height;
};

// Pixels as 24-bit BGR rows without padding.
struct BgrImage {
    Size size;
    std::vector<BYTE> bytes;
};

ComPtr<IWICImagingFactory> imaging_factory() {
    ComPtr<IWICImagingFactory> factory;
    ::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory));
    return factory;
}

Size thumb_size(Size picture, int long_side) {
    const UINT longest = std::max(picture.width, picture.height);
    const auto limit = static_cast<UINT>(long_side);
    if (longest <= limit) return picture;
    const auto shrink = [&](UINT side) {
        const auto scaled = std::llround(static_cast<double>(side) * limit / longest);
        return static_cast<UINT>(std::max<long long>(1, scaled));
    };
    return {shrink(picture.width), shrink(picture.height)};
}

// The EXIF orientation (1 to 8), or 1 when the picture carries none. JPEG
// and TIFF are asked for the tag where their EXIF block keeps it; any other
// format (HEIF among them) through the photo property WIC maps it to.
int orientation(IWICBitmapFrameDecode* frame, const GUID& container) {
    ComPtr<IWICMetadataQueryReader> reader;
    if (FAILED(frame->GetMetadataQueryReader(&reader))) return 1;
    const wchar_t* native = container == GUID_ContainerFormatJpeg   ? L"/app1/ifd/{ushort=274}"
                            : container == GUID_ContainerFormatTiff ? L"/ifd/{ushort=274}"
                                                                    : nullptr;
    for (const wchar_t* query : {native, L"System.Photo.Orientation"}) {
        if (!query) continue;
        PROPVARIANT value;
        ::PropVariantInit(&value);
        const bool found = SUCCEEDED(reader->GetMetadataByName(query, &value)) && value.vt == VT_UI2 &&
                           value.uiVal >= 1 && value.uiVal <= 8;
        const int tag = found ? value.uiVal : 1;
        ::PropVariantClear(&value);
        if (found) return tag;
    }
    return 1;
}

// Opaque 8-bit channels, which is what a JPEG decodes to: the scaler takes
// them as they come, so the decoder can scale while decoding. Anything else
// (palettes, alpha, 16-bit channels) is brought to premultiplied BGRA
// first, where averaging neighbours is right.
bool scales_as_decoded(const WICPixelFormatGUID& format) {
    return format == GUID_WICPixelFormat24bppBGR || format == GUID_WICPixelFormat32bppBGR ||
           format == GUID_WICPixelFormat8bppGray;
}

ComPtr<IWICBitmapSource> converted(IWICImagingFactory* factory, IWICBitmapSource* source,
                                   const WICPixelFormatGUID& format) {
    ComPtr<IWICFormatConverter> converter;
    if (FAILED(factory->CreateFormatConverter(&converter)) ||
        FAILED(converter->Initialize(source, format, WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom)))
        return nullptr;
    return converter;
}

// Frame 0 at `size`, as premultiplied BGRA rows without padding.
std::optional<std::vector<BYTE>> scaled_pixels(IWICImagingFactory* factory, IWICBitmapFrameDecode* frame,
                                               Size size) {
    WICPixelFormatGUID format;
    if (FAILED(frame->GetPixelFormat(&format))) return std::nullopt;
    ComPtr<IWICBitmapSource> source = frame;
    if (!scales_as_decoded(format)) source = converted(factory, frame, GUID_WICPixelFormat32bppPBGRA);
    ComPtr<IWICBitmapScaler> scaler;
    if (!source || FAILED(factory->CreateBitmapScaler(&scaler)) ||
        FAILED(scaler->Initialize(source.Get(), size.width, size.height, WICBitmapInterpolationModeFant)))
        return std::nullopt;
    const ComPtr<IWICBitmapSource> bgra = converted(factory, scaler.Get(), GUID_WICPixelFormat32bppPBGRA);
    std::vector<BYTE> pixels(std::size_t{size.width} * size.height * 4);
    if (!bgra || FAILED(bgra->CopyPixels(nullptr, size.width * 4, static_cast<UINT>(pixels.size()), pixels.data())))
        return std::nullopt;
    return pixels;
}

// How a shown pixel (x, y) is found in the stored picture, for EXIF
// orientations 1 to 8 in turn: swap x and y first, then count x and/or y
// from the far edge.
struct Turn {
    bool swap;
    bool mirror_x;
    bool mirror_y;
};
constexpr Turn kTurns[8] = {
    {false, false, false}, {false, true, false}, {false, true, true}, {false, false, true},
    {true, false, false},  {true, false, true},  {true, true, true},  {true, true, false},
};

// The picture as it is meant to be seen, on white where it is transparent.
// Done here rather than with IWICBitmapFlipRotator, whose turns wine does
// not implement, so that what the tests see is what Windows runs.
BgrImage upright_on_white(const std::vector<BYTE>& bgra, Size stored, int orientation) {
    const Turn turn = kTurns[orientation - 1];
    const Size shown = turn.swap ? Size{stored.height, stored.width} : stored;
    BgrImage out{shown, std::vector<BYTE>(std::size_t{shown.width} * shown.height * 3)};
    BYTE* to = out.bytes.data();
    for (UINT y = 0; y < shown.height; ++y) {
        for (UINT x = 0; x < shown.width; ++x) {
            UINT sx = turn.swap ? y : x;
            UINT sy = turn.swap ? x : y;
            if (turn.mirror_x) sx = stored.width - 1 - sx;
            if (turn.mirror_y) sy = stored.height - 1 - sy;
            const BYTE* from = &bgra[(std::size_t{sy} * stored.width + sx) * 4];
            // Premultiplied: white shows through by what alpha leaves.
            const BYTE see_through = static_cast<BYTE>(255 - from[3]);
            for (int c = 0; c < 3; ++c) *to++ = static_cast<BYTE>(from[c] + see_through);
        }
    }
    return out;
}

std::optional<std::string> stream_bytes(IStream* stream) {
    STATSTG stat{};
    HGLOBAL memory = nullptr;
    if (FAILED(stream->Stat(&stat, STATFLAG_NONAME)) || FAILED(::GetHGlobalFromStream(stream, &memory)))
        return std::nullopt;
    const void* start = ::GlobalLock(memory);
    if (!start) return std::nullopt;
    std::string bytes(static_cast<const char*>(start), static_cast<std::size_t>(stat.cbSize.QuadPart));
    ::GlobalUnlock(memory);
    return bytes;
}

std::optional<std::string> encode_jpeg(IWICImagingFactory* factory, const BgrImage& image) {
    ComPtr<IStream> stream;
    ComPtr<IWICBitmapEncoder> encoder;
    ComPtr<IWICBitmapFrameEncode> frame;
    ComPtr<IPropertyBag2> options;
    if (FAILED(::CreateStreamOnHGlobal(nullptr, TRUE, &stream)) ||
        FAILED(factory->CreateEncoder(GUID_ContainerFormatJpeg, nullptr, &encoder)) ||
        FAILED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)) ||
        FAILED(encoder->CreateNewFrame(&frame, &options)))
        return std::nullopt;
    PROPBAG2 quality_name{};
    quality_name.pstrName = const_cast<LPOLESTR>(L"ImageQuality");
    VARIANT quality{};
    quality.vt = VT_R4;
    quality.fltVal = kJpegQuality;
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    const UINT stride = image.size.width * 3;
    if (FAILED(options->Write(1, &quality_name, &quality)) || FAILED(frame->Initialize(options.Get())) ||
        FAILED(frame->SetSize(image.size.width, image.size.height)) || FAILED(frame->SetPixelFormat(&format)) ||
        format != GUID_WICPixelFormat24bppBGR ||
        FAILED(frame->WritePixels(image.size.height, stride, static_cast<UINT>(image.bytes.size()),
                                  const_cast<BYTE*>(image.bytes.data()))) ||
        FAILED(frame->Commit()) || FAILED(encoder->Commit()))
        return std::nullopt;
    return stream_bytes(stream.Get());
}

}  // namespace

std::optional<std::string> make_jpeg(const std::filesystem::path& file, int long_side) {
    if (long_side <= 0) return std::nullopt;
    const ComScope com;
    if (!com.usable()) return std::nullopt;
    // Read-only and shared: an upload or a delete of the same file must not
    // fail because a thumbnail is being made of it.
    const FileHandle handle(::CreateFileW(file.c_str(), GENERIC_READ,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle) return std::nullopt;
    const ComPtr<IWICImagingFactory> factory = imaging_factory();
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    GUID container{};
    Size picture{};
    if (!factory ||
        FAILED(factory->CreateDecoderFromFileHandle(reinterpret_cast<ULONG_PTR>(handle.get()), nullptr,
                                                    WICDecodeMetadataCacheOnDemand, &decoder)) ||
        FAILED(decoder->GetContainerFormat(&container)) || FAILED(decoder->GetFrame(0, &frame)) ||
        FAILED(frame->GetSize(&picture.width, &picture.height)))
        return std::nullopt;
    if (picture.width == 0 || picture.height == 0 ||
        std::uint64_t{picture.width} * picture.height > kMaxPixels)
        return std::nullopt;
    const Size size = thumb_size(picture, long_side);
    const auto pixels = scaled_pixels(factory.Get(), frame.Get(), size);
    if (!pixels) return std::nullopt;
    return encode_jpeg(factory.Get(), upright_on_white(*pixels, size, orientation(frame.Get(), container)));
}

bool can_decode_heic() {
    const ComScope com;
    if (!com.usable()) return false;
    const ComPtr<IWICImagingFactory> factory = imaging_factory();
    ComPtr<IEnumUnknown> decoders;
    if (!factory || FAILED(factory->CreateComponentEnumerator(WICDecoder, WICComponentEnumerateDefault, &decoders)))
        return false;
    ComPtr<IUnknown> entry;
    while (decoders->Next(1, entry.ReleaseAndGetAddressOf(), nullptr) == S_OK) {
        ComPtr<IWICBitmapDecoderInfo> info;
        GUID container{};
        if (SUCCEEDED(entry.As(&info)) && SUCCEEDED(info->GetContainerFormat(&container)) &&
            container == GUID_ContainerFormatHeif)
            return true;
    }
    return false;
}

}  // namespace zv_core::thumbs
