// The share address as a QR image: the symbol from the QR encoder, drawn
// into grey pixels and written as PNG. Kept apart from the URL so a build
// without the two image libraries still has the address.
#include "zv_core/address/share_address.hpp"

#include <algorithm>
#include <vector>

#include "zv_core/address/png_gray.hpp"
#include "zv_core/address/qr_symbol.hpp"

namespace zv_core {

namespace {

// Three modules instead of the standard's four: phone cameras read it well
// and the window has little room.
constexpr int kQuietModules = 3;
constexpr unsigned char kBlack = 0x00;
constexpr unsigned char kWhite = 0xFF;

}  // namespace

QrImage qr_png(std::string_view text, int scale) {
    QrImage out;
    const auto symbol = QrSymbol::encode(text, out.error);
    if (!symbol) return out;
    const int modules = symbol->width() + 2 * kQuietModules;
    const int side = modules * scale;
    std::vector<unsigned char> pixels(static_cast<std::size_t>(side) * side, kWhite);
    for (int y = 0; y < symbol->width(); ++y) {
        for (int x = 0; x < symbol->width(); ++x) {
            if (!symbol->dark(x, y)) continue;
            const int left = (x + kQuietModules) * scale;
            const int top = (y + kQuietModules) * scale;
            for (int row = top; row < top + scale; ++row)
                std::fill_n(pixels.begin() + static_cast<std::ptrdiff_t>(row) * side + left, scale, kBlack);
        }
    }
    const auto png = png_gray(side, side, pixels, out.error);
    if (png) out.png = std::move(*png);
    return out;
}

}  // namespace zv_core
