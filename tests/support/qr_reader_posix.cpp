#include <chrono>

#include "qr_reader_leaf.hpp"
#include "zv_core/firewall/process.hpp"

namespace zv_test {

std::string reader_output(const std::filesystem::path& reader, const std::filesystem::path& image) {
    const auto run = zv_core::platform::run_process(reader, {"--raw", "-q", "--nodbus", image.string()},
                                                    std::chrono::seconds(60));
    return run.out;
}

}  // namespace zv_test
