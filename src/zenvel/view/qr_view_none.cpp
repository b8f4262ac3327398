// A build without the QR image library: the QR area says so, and the
// address beside it still works.
#include "zenvel/view/qr_view.hpp"

namespace zenvel {

QrView qr_view(const std::string&) {
    return {{}, "QR Code 產生失敗：這個版本沒有 QR Code 圖片功能"};
}

}  // namespace zenvel
