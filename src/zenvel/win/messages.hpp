#pragma once
// The window's own messages.

#include <windows.h>

namespace zenvel_win {

// To the page: a control's command (wParam as WM_COMMAND's, lParam 1 when
// a check box was checked), handled once the control's message is done, so
// a rebuild may destroy the control that asked for it.
inline constexpr UINT MSG_COMMAND = WM_APP + 20;
// To the window: the controller has queued messages from another thread.
inline constexpr UINT MSG_POLL = WM_APP + 21;

}  // namespace zenvel_win
