#pragma once
// The QR area: the code's modules on white, or the text that says why
// there is none.

#include <windows.h>

#include "zenvel/view/view.hpp"

namespace zenvel_win {

void paint_qr(const DRAWITEMSTRUCT& item, const zenvel::QrView& qr);

}  // namespace zenvel_win
