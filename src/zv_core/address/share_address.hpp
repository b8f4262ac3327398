#pragma once
// The share's address for phones and the QR code that carries it.

#include <string>
#include <string_view>

namespace zv_core {

// "http://<ip>:<port>/?k=<token>". The token's alphabet needs no escaping.
std::string make_url(std::string_view ip, int port, std::string_view token);
// The port as decimal digits; throws std::invalid_argument when it is not.
std::string make_url(std::string_view ip, std::string_view port_digits, std::string_view token);

struct QrImage {
    std::string png;    // the PNG file's bytes; empty on failure
    std::string error;    // why the code could not be made; empty on success
    bool ok() const { return error.empty(); }
};

// The QR code of `text` as a black-on-white PNG: `scale` pixels per module
// and a quiet zone of 3 modules.
QrImage qr_png(std::string_view text, int scale = 8);

}  // namespace zv_core
