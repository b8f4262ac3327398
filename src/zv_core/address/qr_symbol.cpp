#include "zv_core/address/qr_symbol.hpp"

#include <qrencode.h>

#include <cerrno>
#include <memory>
#include <system_error>

namespace zv_core {

std::optional<QrSymbol> QrSymbol::encode(std::string_view bytes, std::string& error) {
    // Byte mode takes the text as it is (a NUL included); version 0 lets the
    // encoder pick the smallest version that holds it.
    errno = 0;
    const std::unique_ptr<QRcode, decltype(&::QRcode_free)> code(
        ::QRcode_encodeData(static_cast<int>(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.data()),
                            0, QR_ECLEVEL_M),
        &::QRcode_free);
    if (!code) {
        error = errno == ERANGE ? "內容太長，QR Code 放不下" : std::generic_category().message(errno);
        return std::nullopt;
    }
    // The lowest bit of each module byte is its colour; the other bits say
    // what part of the symbol the module belongs to.
    const std::size_t count = static_cast<std::size_t>(code->width) * code->width;
    std::vector<bool> dark(count);
    for (std::size_t i = 0; i < count; ++i) dark[i] = (code->data[i] & 1) != 0;
    return QrSymbol(code->width, std::move(dark));
}

}  // namespace zv_core
