// Under wine a Windows program can start a Linux one, but gets neither a
// handle to wait on nor its output through a pipe: the Linux child keeps
// the emulator's own standard streams. So a shell runs the reader with its
// output going to a file beside the image, then marks the end with another
// file, which the test waits for. Wine starts the child in the Linux folder
// that the working folder maps to, so the files go by their names there.
#include <windows.h>

#include <chrono>
#include <stdexcept>

#include "qr_reader_leaf.hpp"
#include "temp_dir.hpp"
#include "wait_until.hpp"

namespace zv_test {

std::string reader_output(const std::filesystem::path& reader, const std::filesystem::path& image) {
    const std::filesystem::path folder = image.parent_path();
    const std::filesystem::path done = folder / "reader.done";
    std::filesystem::remove(done);
    std::wstring command_line = LR"(sh -c "\"$0\" --raw -q --nodbus \"$1\" >reader.out; touch reader.done" ")" +
                                reader.wstring() + LR"(" ")" + image.filename().wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!::CreateProcessW(L"/bin/sh", command_line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                          folder.c_str(), &startup, &info))
        throw std::runtime_error("cannot start the reader's shell: error " + std::to_string(::GetLastError()));
    if (info.hProcess) ::CloseHandle(info.hProcess);
    if (info.hThread) ::CloseHandle(info.hThread);
    using namespace std::chrono_literals;
    if (!wait_until([&] { return std::filesystem::exists(done); }, 60s))
        throw std::runtime_error("the reader did not finish");
    return read_file(folder / "reader.out");
}

}  // namespace zv_test
