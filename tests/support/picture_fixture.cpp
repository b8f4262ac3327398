#include "picture_fixture.hpp"

#include <algorithm>
#include <cstdint>

#include "zv_core/server/crc32.hpp"

namespace zv_test {

namespace {

void put_u32(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

void put_chunk(std::string& out, std::string_view type, std::string_view data) {
    put_u32(out, static_cast<std::uint32_t>(data.size()));
    const std::string body = std::string(type) + std::string(data);
    out += body;
    zv_core::Crc32 crc;
    crc.update(body.data(), body.size());
    put_u32(out, crc.value());
}

// A zlib stream of stored (uncompressed) blocks: any inflater reads it.
std::string zlib_stored(std::string_view data) {
    std::string out("\x78\x01", 2);
    constexpr std::size_t kBlock = 65535;
    std::size_t at = 0;
    do {
        const std::size_t n = std::min(kBlock, data.size() - at);
        const bool last = at + n == data.size();
        out += static_cast<char>(last ? 1 : 0);
        out += static_cast<char>(n & 0xFF);
        out += static_cast<char>(n >> 8);
        out += static_cast<char>(~n & 0xFF);
        out += static_cast<char>((~n >> 8) & 0xFF);
        out.append(data.substr(at, n));
        at += n;
    } while (at < data.size());
    std::uint32_t a = 1, b = 0;  // Adler-32
    for (const unsigned char c : data) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    put_u32(out, (b << 16) | a);
    return out;
}

}  // namespace

std::string png_picture(PixelSize size, unsigned seed) {
    std::string header;
    put_u32(header, static_cast<std::uint32_t>(size.width));
    put_u32(header, static_cast<std::uint32_t>(size.height));
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, no interlace
    std::string rows;
    rows.reserve(static_cast<std::size_t>(size.height) * (3 * size.width + 1));
    for (int y = 0; y < size.height; ++y) {
        rows += '\0';  // no filter
        for (int x = 0; x < size.width; ++x) {
            rows += static_cast<char>(255 * x / size.width);
            rows += static_cast<char>(255 * y / size.height);
            rows += static_cast<char>((seed * 97) & 0xFF);
        }
    }
    std::string png("\x89PNG\r\n\x1a\n", 8);
    put_chunk(png, "IHDR", header);
    put_chunk(png, "IDAT", zlib_stored(rows));
    put_chunk(png, "IEND", {});
    return png;
}

std::optional<PixelSize> jpeg_size(std::string_view jpeg) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(jpeg[i]); };
    if (jpeg.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8) return std::nullopt;
    std::size_t at = 2;
    while (at + 9 < jpeg.size() && byte(at) == 0xFF) {
        const unsigned marker = byte(at + 1);
        const std::size_t length = byte(at + 2) << 8 | byte(at + 3);
        // Start of frame: baseline, extended or progressive.
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2)
            return PixelSize{byte(at + 7) << 8 | byte(at + 8), byte(at + 5) << 8 | byte(at + 6)};
        at += 2 + length;
    }
    return std::nullopt;
}

}  // namespace zv_test
