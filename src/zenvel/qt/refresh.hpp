#pragma once
// Applies the controller's records to the controls of the current build.
// Never changes which controls exist.

#include <QImage>

#include "zenvel/qt/controls.hpp"
#include "zenvel/view/view.hpp"

namespace zenvel_qt {

void apply_refresh(Controls& c, const zenvel::RefreshView& v);
void apply_timer(Controls& c, const zenvel::TimerView& t);
void apply_summary(Controls& c, const zenvel::SummaryView& s);
void apply_fw(Controls& c, const zenvel::FwView& fw);
void apply_transfers(Controls& c, const zenvel::TransfersView& t);

// The QR code drawn black on white as large as it fits in a square `area`
// (logical pixels) whole, quiet zone included, with the same whole number
// of device pixels for every module.
QImage qr_image(const zv_core::QrModules& modules, int area, qreal device_ratio);

}  // namespace zenvel_qt
