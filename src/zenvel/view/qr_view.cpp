/*
 * Turns a share URL into the QR area's record: the code's modules, or a failure text.
 */
#include "zenvel/view/qr_view.hpp"
#include "zv_core/address/share_address.hpp"

namespace zenvel {

QrView qr_view(const std::string& url) {
    zv_core::QrModules modules = zv_core::qr_modules(url);
    if (!modules.ok()) return {{}, "QR Code 產生失敗：" + modules.error};
    return {std::move(modules), {}};
}

}  // namespace zenvel
