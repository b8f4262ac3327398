/*
 * Shows the window's modal dialogs and hands their answers back as plain values; the functions
 * return once the user has closed them. The three message boxes all go through task_box and differ
 * in icon, buttons and default. The one-line prompt runs a dialog template from the program's
 * resources, with line_proc and line_box sharing one LineDialog. The folder picker is a COM
 * object, so COM must already be initialised on the calling thread.
 */
#include "zenvel/win/dialogs.hpp"

#include <commctrl.h>
#include <shobjidl.h>

#include <vector>

#include "deck_ui/win/com_ptr.hpp"
#include "zenvel/win/resource_ids.h"
#include "zv_core/text/win_text.hpp"

namespace zenvel_win {

using deck_ui::win::ComPtr;
using zv_core::platform::narrow;
using zv_core::platform::widen;

namespace {

// A message box with our own button texts, so they are in the window's
// language whatever the system's is, and `default_id` as the default. Esc
// answers IDCANCEL.
int task_box(HWND owner, const std::string& title, const std::string& text, PCWSTR icon,
             const std::vector<TASKDIALOG_BUTTON>& buttons, int default_id) {
    // The config keeps bare pointers into these strings and into `buttons`, so they have to
    // outlive the call below.
    const std::wstring wide_title = widen(title), wide_text = widen(text);
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof(config);
    config.hwndParent = owner;
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
    config.pszWindowTitle = wide_title.c_str();
    config.pszMainIcon = icon;
    config.pszContent = wide_text.c_str();
    config.cButtons = static_cast<UINT>(buttons.size());
    config.pButtons = buttons.data();
    config.nDefaultButton = default_id;
    // Starts as cancelled, so a call that writes no answer does not read as a yes.
    int pressed = IDCANCEL;
    TaskDialogIndirect(&config, &pressed, nullptr, nullptr);
    return pressed;
}

// Lives on line_box's stack while the dialog runs: title and prompt go in, and text is filled only
// on OK.
struct LineDialog {
    std::wstring title, prompt, text;
};

INT_PTR CALLBACK line_proc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
    // Null until WM_INITDIALOG has stored it, and some messages arrive before that, so `d` may be
    // used only where the dialog is already set up.
    auto* d = reinterpret_cast<LineDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG: {
        d = reinterpret_cast<LineDialog*>(lp);
        SetWindowLongPtrW(dialog, DWLP_USER, lp);
        SetWindowTextW(dialog, d->title.c_str());
        SetDlgItemTextW(dialog, IDC_PROMPT, d->prompt.c_str());
        SetDlgItemTextW(dialog, IDOK, L"確定");
        SetDlgItemTextW(dialog, IDCANCEL, L"取消");
        return TRUE;  // the focus goes to the text field
    }
    case WM_COMMAND:
        if (LOWORD(wp) == IDOK) {
            HWND field = GetDlgItem(dialog, IDC_TEXT);
            // One more than the length, for the terminator that GetWindowTextW writes; its return
            // value leaves the terminator out. For "abc" the buffer is 4 long and is then cut to
            // 3; an empty field goes from 1 to 0.
            std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(field)) + 1, L'\0');
            text.resize(static_cast<std::size_t>(GetWindowTextW(field, text.data(), static_cast<int>(text.size()))));
            d->text = std::move(text);
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (LOWORD(wp) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

}  // namespace

bool yes_no_box(HWND owner, const std::string& title, const std::string& text) {
    const std::vector<TASKDIALOG_BUTTON> buttons{{IDYES, L"是"}, {IDNO, L"否"}};
    return task_box(owner, title, text, TD_WARNING_ICON, buttons, IDNO) == IDYES;
}

void warning_box(HWND owner, const std::string& title, const std::string& text) {
    task_box(owner, title, text, TD_WARNING_ICON, {{IDOK, L"確定"}}, IDOK);
}

void info_box(HWND owner, const std::string& title, const std::string& text) {
    task_box(owner, title, text, TD_INFORMATION_ICON, {{IDOK, L"確定"}}, IDOK);
}

// OK on an empty field gives an empty string, which is not the same as nullopt. Cancelling gives
// nullopt, and so does a dialog that could not be created, as its result is not IDOK either.
std::optional<std::string> line_box(HWND owner, const std::string& title, const std::string& prompt) {
    LineDialog d{widen(title), widen(prompt), {}};
    const INT_PTR answer = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_LINE), owner, line_proc,
                                           reinterpret_cast<LPARAM>(&d));
    if (answer != IDOK) return std::nullopt;
    return narrow(d.text);
}

std::string ask_dir(HWND owner, const std::string& start) {
    ComPtr<IFileOpenDialog> dialog;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(dialog.put()))))
        return {};
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    // Added to the options already set. FOS_FORCEFILESYSTEM keeps the choice to items that have a
    // file system path, which SIGDN_FILESYSPATH asks for below.
    dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM);
    dialog->SetTitle(L"選擇分享池資料夾");
    ComPtr<IShellItem> folder;
    // A start folder that cannot be resolved is skipped, and the picker opens where it would by
    // itself.
    if (!start.empty() &&
        SUCCEEDED(SHCreateItemFromParsingName(widen(start).c_str(), nullptr, IID_PPV_ARGS(folder.put()))))
        dialog->SetFolder(folder.get());
    // Cancelled: HRESULT_FROM_WIN32(ERROR_CANCELLED).
    if (FAILED(dialog->Show(owner))) return {};
    ComPtr<IShellItem> chosen;
    if (FAILED(dialog->GetResult(chosen.put()))) return {};
    PWSTR path = nullptr;
    if (FAILED(chosen->GetDisplayName(SIGDN_FILESYSPATH, &path))) return {};
    std::string result = narrow(path);
    // The shell allocated the path and the caller must free it, so this comes after narrow has
    // made its copy.
    CoTaskMemFree(path);
    return result;
}

}  // namespace zenvel_win
