/*
 * Passes on the error code's own message text without converting it.
 */
#include "zenvel/platform/os_error.hpp"

namespace zenvel {

std::string os_error_text(const std::error_code& ec) {
    return ec.message();
}

}  // namespace zenvel
