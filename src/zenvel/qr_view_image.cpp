/*
 * Turns an address into PNG bytes by decoding the core's base64 image; failure at either step
 * gives empty bytes and a message.
 */
#include "zenvel/base64_decode.hpp"
#include "zenvel/qr_view.hpp"
#include "zv_core/address/share_address.hpp"

namespace zenvel {

QrView qr_view(const std::string& url) {
    const zv_core::QrImage image = zv_core::qr_png_b64(url, 8);
    if (!image.ok()) return {{}, "QR Code 產生失敗：" + image.error};
    auto png = base64_decode(image.png_b64);
    if (!png || png->empty()) return {{}, "QR Code 產生失敗：圖片資料壞了"};
    return {std::move(*png), {}};
}

}  // namespace zenvel
