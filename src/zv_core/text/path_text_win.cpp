// Windows names are UTF-16 and may hold unpaired surrogates, which the C++
// library's own conversion throws on; these conversions replace them.
#include "zv_core/text/text.hpp"
#include "zv_core/text/win_text.hpp"

namespace zv_core {

std::string path_utf8(const std::filesystem::path& p) {
    return platform::narrow(p.native());
}

std::filesystem::path utf8_path(std::string_view s) {
    return std::filesystem::path(platform::widen(s));
}

}  // namespace zv_core
