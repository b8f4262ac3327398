// Windows leaf of elevation: IsUserAnAdmin, and ShellExecuteExW with the
// "runas" verb, which shows the UAC prompt.
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include "zv_core/firewall/elevation.hpp"
#include "zv_core/firewall/powershell.hpp"
#include "zv_core/text/win_text.hpp"

namespace zv_core {

namespace {

constexpr DWORD kStillActive = 259;  // STILL_ACTIVE

// The shell may hand the verb to extensions that need COM on the calling
// thread, and firewall jobs run on threads of their own.
class ComScope {
public:
    ComScope() : ok_(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
    ~ComScope() {
        if (ok_) ::CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    bool ok_;
};

}  // namespace

bool is_admin() {
    return ::IsUserAnAdmin() != FALSE;
}

ElevatedRun run_elevated(const std::string& params, std::chrono::milliseconds limit) {
    const ComScope com;
    const std::wstring file = PS_EXE.wstring();
    const std::wstring parameters = platform::widen(params);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;  // 0x440
    info.hwnd = nullptr;
    info.lpVerb = L"runas";
    info.lpFile = file.c_str();
    info.lpParameters = parameters.c_str();
    info.lpDirectory = nullptr;
    info.nShow = SW_HIDE;
    if (!::ShellExecuteExW(&info)) {
        const DWORD error = ::GetLastError();  // read at once, before anything can change it
        if (error == ERROR_CANCELLED) return {};  // the user answered No
        return {std::nullopt, "無法以系統管理員執行（錯誤 " + std::to_string(error) + "）"};
    }
    DWORD code = kStillActive;
    if (info.hProcess) {
        ::WaitForSingleObject(info.hProcess, static_cast<DWORD>(limit.count()));
        if (!::GetExitCodeProcess(info.hProcess, &code)) code = kStillActive;
        ::CloseHandle(info.hProcess);
    }
    return {static_cast<int>(code), {}};
}

}  // namespace zv_core
