// Windows leaf of the helper runner: CreateProcessW without a console
// window, the NUL device as standard input, two pipes read by two threads,
// and a job object so the time limit ends the whole process tree.
#include <windows.h>

#include <functional>
#include <thread>
#include <vector>

#include "zv_core/firewall/process.hpp"
#include "zv_core/text/win_text.hpp"

namespace zv_core::platform {

namespace {

class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE h) : h_(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
    ~Handle() { reset(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    HANDLE get() const { return h_; }
    HANDLE* out() { return &h_; }
    explicit operator bool() const { return h_ != nullptr; }
    void reset() {
        if (h_) ::CloseHandle(h_);
        h_ = nullptr;
    }

private:
    HANDLE h_ = nullptr;
};

// One argument as the C runtime's command-line parser reads it back.
std::wstring quote(const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are literal unless a quote follows them.
        out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        out.push_back(c);
        backslashes = 0;
    }
    out.append(2 * backslashes, L'\\');  // the closing quote follows them
    out.push_back(L'"');
    return out;
}

void read_all(HANDLE pipe, std::string& sink) {
    char buffer[65536];
    DWORD n = 0;
    while (::ReadFile(pipe, buffer, sizeof buffer, &n, nullptr) && n > 0) sink.append(buffer, n);
}

ProcessRun not_started(DWORD code) {
    ProcessRun run;
    run.error = system_message(code);
    return run;
}

}  // namespace

ProcessRun run_process(const std::filesystem::path& exe, const std::vector<std::string>& args,
                       std::chrono::milliseconds limit) {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    Handle null_in(::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    Handle out_read, out_write, err_read, err_write;
    if (!null_in || !::CreatePipe(out_read.out(), out_write.out(), &inheritable, 0) ||
        !::CreatePipe(err_read.out(), err_write.out(), &inheritable, 0))
        return not_started(::GetLastError());
    // Only the child's ends are inherited.
    ::SetHandleInformation(out_read.get(), HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(err_read.get(), HANDLE_FLAG_INHERIT, 0);

    // And only those three: nothing else of ours (listening sockets) leaks in.
    HANDLE inherited[] = {null_in.get(), out_write.get(), err_write.get()};
    SIZE_T list_size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &list_size);
    std::vector<unsigned char> list_memory(list_size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list_memory.data());
    if (!::InitializeProcThreadAttributeList(list, 1, 0, &list_size)) return not_started(::GetLastError());
    const bool listed = ::UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                                    sizeof inherited, nullptr, nullptr);

    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = null_in.get();
    startup.StartupInfo.hStdOutput = out_write.get();
    startup.StartupInfo.hStdError = err_write.get();
    startup.lpAttributeList = list;

    std::wstring command_line = quote(exe.wstring());
    for (const std::string& a : args) command_line += L" " + quote(widen(a));

    // Started suspended so it is inside the job before it can start anything.
    PROCESS_INFORMATION info{};
    const DWORD flags = CREATE_NO_WINDOW | CREATE_SUSPENDED | EXTENDED_STARTUPINFO_PRESENT | CREATE_UNICODE_ENVIRONMENT;
    const BOOL created = listed && ::CreateProcessW(exe.c_str(), command_line.data(), nullptr, nullptr, TRUE, flags,
                                                    nullptr, nullptr, &startup.StartupInfo, &info);
    const DWORD create_error = ::GetLastError();
    ::DeleteProcThreadAttributeList(list);
    if (!created) return not_started(create_error);
    Handle process(info.hProcess);
    Handle thread(info.hThread);

    Handle job(::CreateJobObjectW(nullptr, nullptr));
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION kill_on_close{};
    kill_on_close.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (job) {
        ::SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &kill_on_close, sizeof kill_on_close);
        ::AssignProcessToJobObject(job.get(), process.get());
    }
    ::ResumeThread(thread.get());
    thread.reset();
    // Our copies of the child's ends must go, or the pipes never report
    // their end.
    null_in.reset();
    out_write.reset();
    err_write.reset();

    ProcessRun run;
    std::thread out_reader(read_all, out_read.get(), std::ref(run.out));
    std::thread err_reader(read_all, err_read.get(), std::ref(run.err));
    const DWORD wait_ms = limit.count() >= INFINITE ? INFINITE - 1 : static_cast<DWORD>(limit.count());
    const bool ended = ::WaitForSingleObject(process.get(), wait_ms) == WAIT_OBJECT_0;
    if (!ended) ::TerminateProcess(process.get(), 1);
    // Closing the job ends whatever the program started and left holding the
    // pipes, so the readers always finish.
    job.reset();
    ::WaitForSingleObject(process.get(), INFINITE);
    out_reader.join();
    err_reader.join();

    if (!ended) {
        run = ProcessRun{};
        run.outcome = ProcessRun::Outcome::timed_out;
        return run;
    }
    DWORD code = 0;
    ::GetExitCodeProcess(process.get(), &code);
    run.outcome = ProcessRun::Outcome::exited;
    run.exit_code = static_cast<int>(code);
    return run;
}

}  // namespace zv_core::platform
