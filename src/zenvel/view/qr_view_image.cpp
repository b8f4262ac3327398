/*
 * Renders the share URL as PNG bytes for the QR area, or gives a failure text instead.
 */
#include "zenvel/view/qr_view.hpp"
#include "zv_core/address/share_address.hpp"

namespace zenvel {

QrView qr_view(const std::string& url) {
    zv_core::QrImage image = zv_core::qr_png(url, 8);
    if (!image.ok()) return {{}, "QR Code 產生失敗：" + image.error};
    return {std::move(image.png), {}};
}

}  // namespace zenvel
