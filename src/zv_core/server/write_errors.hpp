#pragma once
// What the phone's user reads when the PC could not write an upload: the
// common causes in the page's language, with what can be done about them,
// and the system's own words for the rest.

#include <string>
#include <system_error>

namespace zv_core::detail {

std::string write_error_text(const std::error_code& ec);

}  // namespace zv_core::detail
