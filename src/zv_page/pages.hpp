#pragma once

#include <string_view>

namespace zv_page {

// The self-contained page a phone gets at "/" once it holds the cookie.
extern const std::string_view PAGE;

// The page every refused request gets: it asks the user to scan the QR code
// again, since an old code or cookie no longer opens the share.
extern const std::string_view DENIED;

// What a link to a file that is gone opens: the reason, in the page's own
// look, and a way back to the pool.
extern const std::string_view MISSING;

}  // namespace zv_page
