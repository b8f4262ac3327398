// The desktop program on Windows: one copy per user, the window and its
// controller on the real system.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>
#include <shobjidl.h>

#include <memory>

#include "deck_ui/win/log_view.hpp"
#include "tray_icon/tray.hpp"
#include "zenvel/platform/real_ops.hpp"
#include "zenvel/platform/single_instance.hpp"
#include "zenvel/win/dialogs.hpp"
#include "zenvel/win/shell.hpp"

namespace {

// Keyboard navigation as in a dialog: Tab and Shift+Tab, the arrows
// between radio buttons, Space on the focused control; a control the focus
// moved to is scrolled into view.
int run_loop(zenvel_win::Shell& shell) {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (IsDialogMessageW(shell.window(), &msg)) {
            if (msg.message == WM_KEYDOWN) shell.reveal_focus();
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // A running copy with an icon shows its window; this one is not needed.
    if (tray_icon::wake_existing()) return 0;
    if (zenvel::already_running()) {
        // The running copy has no icon to wake: say where it is.
        zenvel_win::info_box(nullptr, std::string(zenvel::APP_NAME), "Zenvel已經開著了（看看工作列）。");
        return 0;
    }
    // The same id as the Start-menu shortcut's, so Windows groups the
    // window and its notifications under the installed program.
    SetCurrentProcessExplicitAppUserModelID(L"" ZENVEL_APP_ID);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    const INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    deck_ui::win::load_rich_edit();
    int code = 0;
    {
        zenvel_win::Shell shell;
        auto ops = std::make_shared<zenvel::RealOps>(
            [&shell](const std::string& start) { return zenvel_win::ask_dir(shell.window(), start); });
        shell.start(std::move(ops), zenvel::AppOptions{});
        code = run_loop(shell);
    }
    CoUninitialize();
    return code;
}
