#pragma once
// The share's address for phones and the QR code that carries it.

#include <string>
#include <string_view>
#include <vector>

namespace zv_core {

// "http://<ip>:<port>/?k=<token>". The token's alphabet needs no escaping.
std::string make_url(std::string_view ip, int port, std::string_view token);
// The port as decimal digits; throws std::invalid_argument when it is not.
std::string make_url(std::string_view ip, std::string_view port_digits, std::string_view token);

// A QR code as its square modules, quiet zone included, for a view to draw
// at whatever size it has room for: each shell draws the squares itself,
// sharp at any scale.
struct QrModules {
    int side = 0;            // modules per side
    std::vector<bool> dark;  // row by row
    std::string error;       // why the code could not be made; empty on success

    bool ok() const { return error.empty(); }
    bool is_dark(int x, int y) const { return dark[static_cast<std::size_t>(y) * side + x]; }
    bool operator==(const QrModules&) const = default;
};

// Three modules of quiet zone instead of the standard's four: phone cameras
// read it well and the window has little room.
inline constexpr int QR_QUIET_MODULES = 3;

// The QR code of `text` with its quiet zone.
QrModules qr_modules(std::string_view text);

}  // namespace zv_core
