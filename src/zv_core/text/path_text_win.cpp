// Windows names are UTF-16 and may hold unpaired surrogates, which the C++
// library's own conversion throws on; these conversions replace them.
#include "zv_core/text/text.hpp"
#include "zv_core/text/win_text.hpp"

namespace zv_core {

std::string native_utf8(NativeText name) {
    return platform::narrow(name);
}

std::filesystem::path utf8_path(std::string_view s) {
    return std::filesystem::path(platform::widen(s));
}

std::optional<std::string> exact_utf8(NativeText name) {
    // An unpaired surrogate comes back as U+FFFD: another name.
    std::string text = platform::narrow(name);
    if (platform::widen(text) != name) return std::nullopt;
    return text;
}

}  // namespace zv_core
