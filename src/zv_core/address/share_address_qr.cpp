// The share address as a QR code: the symbol from the QR encoder with its
// quiet zone around it. Kept apart from the URL: only this half needs the
// encoder.
#include "zv_core/address/share_address.hpp"

#include "zv_core/address/qr_symbol.hpp"

namespace zv_core {

QrModules qr_modules(std::string_view text) {
    QrModules out;
    const auto symbol = QrSymbol::encode(text, out.error);
    if (!symbol) return out;
    out.side = symbol->width() + 2 * QR_QUIET_MODULES;
    out.dark.assign(static_cast<std::size_t>(out.side) * out.side, false);
    for (int y = 0; y < symbol->width(); ++y)
        for (int x = 0; x < symbol->width(); ++x)
            if (symbol->dark(x, y))
                out.dark[static_cast<std::size_t>(y + QR_QUIET_MODULES) * out.side + x + QR_QUIET_MODULES] = true;
    return out;
}

}  // namespace zv_core
