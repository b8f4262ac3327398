// The wide environment, which the program reads, so a value with Chinese
// letters arrives whole instead of through the local code page.
#include <cstdlib>

#include "scoped_env.hpp"
#include "zv_core/text/win_text.hpp"

namespace zv_test {

using zv_core::platform::narrow;
using zv_core::platform::widen;

std::optional<std::string> get_env(const char* name) {
    const wchar_t* value = ::_wgetenv(widen(name).c_str());
    if (!value) return std::nullopt;
    return narrow(value);
}

void set_env(const char* name, const std::optional<std::string>& value) {
    // An empty value removes the variable: Windows has no empty variables.
    ::_wputenv_s(widen(name).c_str(), value ? widen(*value).c_str() : L"");
}

}  // namespace zv_test
