// What the Windows program's window shows, read from another process, for
// the shell tests that run it under wine:
//
//   win_probe [--wait SECONDS]
//
// Finds the main window by its class (waiting up to SECONDS for it to
// exist) and prints one tab-separated line per window, UTF-8:
//
//   KIND ROLE CLASS LEFT TOP RIGHT BOTTOM VISIBLE ENABLED FOCUSED CHECK TEXT
//
//   main  the main window; FOCUSED: it is its thread's active window
//   ctl   each child control; ROLE from its control id ("-" for none),
//         FOCUSED: it has the keyboard focus, CHECK: a check box's or
//         radio button's BM_GETCHECK (0, 1, 2), "-" for other controls
//   top   each other top-level window of the program's process (message
//         boxes and the folder picker are class #32770), FOCUSED as for main
//   dlg   each control of the visible top-level window above it (a box's
//         buttons, the picker's fields), ROLE "-", the rest as for ctl
//
// The rectangle is in screen pixels; VISIBLE, ENABLED and FOCUSED are 0 or
// 1; TEXT is WM_GETTEXT with "\" doubled and tabs and line breaks written
// as \t and \n, so every window stays on one line. Exits 1 when there is
// no main window, 2 on other arguments.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "zenvel/win/roles.hpp"
#include "zv_core/text/win_text.hpp"

namespace {

using zv_core::platform::narrow;

constexpr wchar_t kMainClass[] = L"OsterlinZenvelPCWindow";
// A message the program does not answer within this time is taken as no text.
constexpr UINT kAnswerMs = 5000;

std::string one_line(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') out += "\\\\";
        else if (c == '\t') out += "\\t";
        else if (c == '\r' || c == '\n') {
            out += "\\n";
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else out += c;
    }
    return out;
}

std::wstring class_of(HWND window) {
    wchar_t name[256] = {};
    ::GetClassNameW(window, name, 256);
    return name;
}

// Through SendMessageTimeout, so a hung program does not hang the probe.
LRESULT ask(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    DWORD_PTR answer = 0;
    if (!::SendMessageTimeoutW(window, message, wparam, lparam, SMTO_ABORTIFHUNG, kAnswerMs, &answer)) return 0;
    return static_cast<LRESULT>(answer);
}

std::string text_of(HWND window) {
    const auto length = ask(window, WM_GETTEXTLENGTH, 0, 0);
    if (length <= 0) return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const auto copied = ask(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
    return one_line(narrow(text));
}

std::string check_of(HWND window) {
    if (::lstrcmpiW(class_of(window).c_str(), L"Button") != 0) return "-";
    switch (::GetWindowLongW(window, GWL_STYLE) & BS_TYPEMASK) {
    case BS_CHECKBOX: case BS_AUTOCHECKBOX: case BS_RADIOBUTTON: case BS_AUTORADIOBUTTON:
    case BS_3STATE: case BS_AUTO3STATE:
        return std::to_string(ask(window, BM_GETCHECK, 0, 0));
    default:
        return "-";
    }
}

// A combo box's own edit child has control id 1001, which is also tab_1's:
// only the program's controls get role names.
std::string role_of(HWND control) {
    if (::lstrcmpiW(class_of(::GetParent(control)).c_str(), L"ComboBox") == 0) return "-";
    const auto name = zenvel_win::role_name(::GetDlgCtrlID(control));
    return name.empty() ? "-" : std::string(name);
}

GUITHREADINFO thread_info(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    ::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &info);
    return info;
}

// The control that holds the focus, counting the edit inside a combo box
// as the combo box.
HWND focus_owner(HWND window) {
    HWND focus = thread_info(window).hwndFocus;
    if (focus && ::lstrcmpiW(class_of(::GetParent(focus)).c_str(), L"ComboBox") == 0) focus = ::GetParent(focus);
    return focus;
}

std::string flag(bool on) {
    return on ? "1" : "0";
}

void print_line(const std::string& kind, const std::string& role, HWND window, bool focused,
                const std::string& check) {
    RECT r{};
    ::GetWindowRect(window, &r);
    const std::string fields[] = {kind,
                                  role,
                                  one_line(narrow(class_of(window))),
                                  std::to_string(r.left),
                                  std::to_string(r.top),
                                  std::to_string(r.right),
                                  std::to_string(r.bottom),
                                  flag(::IsWindowVisible(window)),
                                  flag(::IsWindowEnabled(window)),
                                  flag(focused),
                                  check,
                                  text_of(window)};
    std::string line;
    for (const auto& field : fields) line += (line.empty() ? "" : "\t") + field;
    line += '\n';
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

bool is_active(HWND window) {
    return thread_info(window).hwndActive == window;
}

struct Walk {
    HWND main;
    DWORD process;
    HWND focus;
};

BOOL CALLBACK each_control(HWND control, LPARAM data) {
    const auto& walk = *reinterpret_cast<const Walk*>(data);
    print_line("ctl", role_of(control), control, control == walk.focus, check_of(control));
    return TRUE;
}

BOOL CALLBACK each_dialog_control(HWND control, LPARAM focus) {
    print_line("dlg", "-", control, control == reinterpret_cast<HWND>(focus), check_of(control));
    return TRUE;
}

BOOL CALLBACK each_top(HWND window, LPARAM data) {
    const auto& walk = *reinterpret_cast<const Walk*>(data);
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    if (window == walk.main || process != walk.process) return TRUE;
    print_line("top", "-", window, is_active(window), "-");
    if (::IsWindowVisible(window))
        ::EnumChildWindows(window, each_dialog_control, reinterpret_cast<LPARAM>(focus_owner(window)));
    return TRUE;
}

HWND find_main(int wait_seconds) {
    for (int tries = wait_seconds * 10;; --tries) {
        if (HWND main = ::FindWindowW(kMainClass, nullptr)) return main;
        if (tries <= 0) return nullptr;
        ::Sleep(100);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Rectangles in real pixels at any DPI, as a click on the screen needs them.
    ::SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    const bool waits = argc == 3 && std::strcmp(argv[1], "--wait") == 0;
    if (argc != 1 && !waits) return 2;
    const int wait_seconds = waits ? std::atoi(argv[2]) : 0;
    HWND main = find_main(wait_seconds);
    if (!main) return 1;
    Walk walk{main, 0, focus_owner(main)};
    ::GetWindowThreadProcessId(main, &walk.process);
    print_line("main", "-", main, is_active(main), "-");
    ::EnumChildWindows(main, each_control, reinterpret_cast<LPARAM>(&walk));
    ::EnumWindows(each_top, reinterpret_cast<LPARAM>(&walk));
    return 0;
}
