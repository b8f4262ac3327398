#pragma once
// What keeps pages elsewhere from using a phone's access to a share: the
// phone's browser holds the cookie, so anything that runs in it, or that
// makes it send requests, must be kept apart from the share's own page.

#include <optional>
#include <string>
#include <string_view>

namespace zv_core {

// Whether a request's Host names this machine: an IPv4 or bracketed IPv6
// literal, "localhost", the machine's own name or that name under
// ".local", each with an optional port. Any other name means the browser
// was sent here by a name some server abroad resolved to this PC's address
// (DNS rebinding), and would treat the answer as that site's.
bool trusted_host(std::string_view host, std::string_view machine_name);

// Where a browser says a request comes from (its Sec-Fetch-Site header). A
// request that another site's page made the phone send is foreign; a scan,
// a typed address, the share's own page and clients that do not say are
// direct. Wrong keys are counted apart for each, so a page elsewhere that
// makes the phone send wrong keys locks out only such requests.
enum class RequestSite { direct, foreign };
RequestSite request_site(const std::optional<std::string>& sec_fetch_site);

// The content type a pool file is viewed under. Types that a browser would
// run as a document with scripts (HTML, XML and SVG, scripts themselves)
// are shown as plain text; the rest keep their type.
std::string view_content_type(const std::string& type);

// The policy every pool file is served under: a unique origin without
// scripts, so even a type the browser renders cannot reach the share.
// PDF goes without it: browsers refuse to start their PDF viewer in a
// sandbox, and the viewer keeps a PDF's scripts away from the page anyway.
std::optional<std::string> file_policy(std::string_view type);

}  // namespace zv_core
