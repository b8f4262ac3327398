#pragma once
// Response heads as the share server writes them: status line, the Server
// and Date headers, then the fields in the order given.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zv_core::detail {

std::string_view reason_phrase(int status);

// The head of a response, blank line included. `closing` adds
// "Connection: close", so the phone never sends a next request on a
// connection that is about to end.
std::string response_head(int status, const std::vector<std::pair<std::string, std::string>>& fields,
                          bool closing);

// The framework's own short answer to a request it refuses (400, 501).
std::string error_response(int status);

}  // namespace zv_core::detail
