/*
 * Builds the web address of a share and draws text as a QR picture. The overload taking the port
 * as text checks and parses it, then calls the int overload, so both give the same form. Drawing
 * goes from text to symbol, from symbol to a pixel buffer, and from there through PNG to base64.
 * The symbol encoder and the PNG writer report into the same error field, and a failure in either
 * returns before png_b64 is set.
 */
#include "zv_core/share_address.hpp"

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <vector>

#include "zv_core/base64.hpp"
#include "zv_core/png_gray.hpp"
#include "zv_core/qr_symbol.hpp"

namespace zv_core {

namespace {

// Three modules instead of the standard's four: phone cameras read it well
// and the window has little room.
constexpr int kQuietModules = 3;
constexpr unsigned char kBlack = 0x00;
constexpr unsigned char kWhite = 0xFF;

}  // namespace

std::string make_url(std::string_view ip, int port, std::string_view token) {
    std::string url = "http://";
    url.append(ip);
    url.push_back(':');
    url.append(std::to_string(port));
    url.append("/?k=");
    url.append(token);
    return url;
}

std::string make_url(std::string_view ip, std::string_view port_digits, std::string_view token) {
    // from_chars alone would take "-80", and would stop at the letter in "80a" and give 80. The
    // digit test refuses both, while the parse result catches digits too large for an int.
    const bool digits = !port_digits.empty() &&
                        std::all_of(port_digits.begin(), port_digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    int port = 0;
    const auto parsed = std::from_chars(port_digits.data(), port_digits.data() + port_digits.size(), port);
    if (!digits || parsed.ec != std::errc{})
        throw std::invalid_argument("port is not a decimal number: " + std::string(port_digits));
    return make_url(ip, port, token);
}

QrImage qr_png_b64(std::string_view text, int scale) {
    QrImage out;
    const auto symbol = QrSymbol::encode(text, out.error);
    if (!symbol) return out;
    const int modules = symbol->width() + 2 * kQuietModules;
    // A symbol 21 modules wide at scale 4 gives 21 + 6 = 27 modules, so 108 pixels a side.
    const int side = modules * scale;
    std::vector<unsigned char> pixels(static_cast<std::size_t>(side) * side, kWhite);
    for (int y = 0; y < symbol->width(); ++y) {
        for (int x = 0; x < symbol->width(); ++x) {
            if (!symbol->dark(x, y)) continue;
            // The quiet zone shifts the symbol: at scale 4, module 0 covers pixels 12 to 15.
            const int left = (x + kQuietModules) * scale;
            const int top = (y + kQuietModules) * scale;
            for (int row = top; row < top + scale; ++row)
                std::fill_n(pixels.begin() + static_cast<std::ptrdiff_t>(row) * side + left, scale, kBlack);
        }
    }
    const auto png = png_gray(side, side, pixels, out.error);
    if (png) out.png_b64 = base64_encode(*png);
    return out;
}

}  // namespace zv_core
