#pragma once

#include <string>

#include "zenvel/view/view.hpp"

namespace zenvel {

// The QR area for a share URL: the code's modules, or the failure text when
// it cannot be made.
QrView qr_view(const std::string& url);

}  // namespace zenvel
