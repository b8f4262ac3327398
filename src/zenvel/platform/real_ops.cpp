#include "zenvel/platform/real_ops.hpp"

#include <stdexcept>
#include <utility>

#include "zenvel/platform/open_folder.hpp"
#include "zenvel/platform/self_exe.hpp"

namespace zenvel {

namespace {

// A scan that could not read the adapters is an error, not an empty network:
// the controller decides what an error means.
std::vector<zv_core::IpRecord> records(zv_core::IpScan scan) {
    if (!scan.error.empty()) throw std::runtime_error(scan.error);
    return std::move(scan.ips);
}

}  // namespace

RealOps::RealOps(AskDirFn ask_dir) : ask_dir_(std::move(ask_dir)) {}

std::vector<zv_core::IpRecord> RealOps::local_ips() {
    return records(zv_core::local_ips());
}

std::vector<zv_core::IpRecord> RealOps::ppp_ips() {
    return records(zv_core::ppp_ips());
}

zv_core::FwStatus RealOps::fw_status() {
    return zv_core::fw_status(self_exe());
}

zv_core::FwResult RealOps::fw_open(int port, bool wan, const std::vector<int>& ports) {
    return zv_core::fw_open(port, self_exe(), wan, {}, ports);
}

zv_core::FwResult RealOps::fw_close(bool wan) {
    return zv_core::fw_close(wan);
}

std::string RealOps::ask_dir(const std::string& start) {
    return ask_dir_ ? ask_dir_(start) : std::string();
}

std::optional<std::string> RealOps::open_folder(const std::string& path) {
    return open_in_file_manager(path);
}

std::string RealOps::host() {
    return "0.0.0.0";
}

}  // namespace zenvel
