#pragma once

#include <string>
#include <system_error>

namespace zenvel {

// The system's own text for an error, as UTF-8 (Windows writes its messages
// in the user's code page unless asked for wide text).
std::string os_error_text(const std::error_code& ec);

}  // namespace zenvel
