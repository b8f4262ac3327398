#pragma once
// Applies the controller's records to the controls of the current build.
// Never changes which controls exist.

#include <QImage>
#include <optional>
#include <string>

#include "zenvel/qt/controls.hpp"
#include "zenvel/view/view.hpp"

namespace zenvel_qt {

void apply_refresh(Controls& c, const zenvel::RefreshView& v);
void apply_timer(Controls& c, const zenvel::TimerView& t);
void apply_summary(Controls& c, const zenvel::SummaryView& s);
void apply_fw(Controls& c, const zenvel::FwView& fw);

// The QR image from its PNG, shrunk by an integer factor (every factor-th
// pixel kept, no smoothing) when it is at least half as large again as the
// QR side, or when the QR area could not show the code whole; no value
// when the PNG cannot be read.
std::optional<QImage> qr_image(const std::string& png);

}  // namespace zenvel_qt
