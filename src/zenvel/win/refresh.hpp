#pragma once
// The controller's live records applied to the controls of the current
// build: texts, colours, enabled flags and the rows shown. The caller lays
// the window out again afterwards, as wrapped texts change their height.

#include "zenvel/view/view.hpp"
#include "zenvel/win/controls.hpp"

namespace zenvel_win {

void apply_refresh(Controls& c, const zenvel::RefreshView& v);
void apply_timer(Controls& c, const zenvel::TimerView& t);
void apply_summary(Controls& c, const zenvel::SummaryView& s);
void apply_fw(Controls& c, const zenvel::FwView& fw);
void apply_transfers(Controls& c, const zenvel::TransfersView& t);

}  // namespace zenvel_win
