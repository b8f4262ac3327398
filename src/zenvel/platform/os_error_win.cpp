/*
 * Words an error code: system-category codes go through the core's system_message, others use
 * their own message().
 */
#include "zenvel/platform/os_error.hpp"
#include "zv_core/text/win_text.hpp"

namespace zenvel {

std::string os_error_text(const std::error_code& ec) {
    if (ec.category() == std::system_category()) return zv_core::platform::system_message(static_cast<DWORD>(ec.value()));
    return ec.message();
}

}  // namespace zenvel
