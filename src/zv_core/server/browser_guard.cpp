/*
 * Judges from header values whether a request names this machine and whether another site caused
 * it, and decides how a pool file is labelled and confined. trusted_host strips the port and
 * lowercases the name, then tries address literals before the machine's own names. The functions
 * share no state and work from their arguments alone.
 */
#include "zv_core/server/browser_guard.hpp"

#include <array>

#include "zv_core/text/text.hpp"

namespace zv_core {

namespace {

bool all_digits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Drops a trailing ":port" from a Host value; an IPv6 literal keeps its
// brackets.
std::string_view without_port(std::string_view host) {
    // In "[::1]:80" the find gives 4, and adding 1 lands on the colon. Without "]:" npos + 1 wraps
    // to 0, which the next line takes as no port.
    const auto colon = host.starts_with('[') ? host.find("]:") + 1 : host.rfind(':');
    if (colon == std::string_view::npos || colon == 0 || !all_digits(host.substr(colon + 1))) return host;
    return host.substr(0, colon);
}

bool is_ipv4_literal(std::string_view text) {
    int parts = 0;
    while (true) {
        const auto dot = text.find('.');
        const std::string_view part = text.substr(0, dot);
        if (!all_digits(part) || part.size() > 3) return false;
        // The check above leaves one to three digits, so stoi can neither throw nor overflow.
        if (std::stoi(std::string(part)) > 255) return false;
        ++parts;
        if (dot == std::string_view::npos) break;
        text.remove_prefix(dot + 1);
    }
    return parts == 4;
}

bool is_ipv6_literal(std::string_view text) {
    if (text.size() < 4 || !text.starts_with('[') || !text.ends_with(']')) return false;
    const std::string_view inner = text.substr(1, text.size() - 2);
    return inner.find(':') != std::string_view::npos &&
           inner.find_first_not_of("0123456789abcdefABCDEF:.") == std::string_view::npos;
}

}  // namespace

bool trusted_host(std::string_view host, std::string_view machine_name) {
    const std::string name = ascii_lower(without_port(host));
    if (name.empty()) return false;
    if (is_ipv4_literal(name) || is_ipv6_literal(name) || name == "localhost") return true;
    // With an empty machine name, the host ".local" would match the last comparison below.
    if (machine_name.empty()) return false;
    const std::string own = ascii_lower(machine_name);
    return name == own || name == own + ".local";
}

RequestSite request_site(const std::optional<std::string>& sec_fetch_site) {
    if (!sec_fetch_site) return RequestSite::direct;
    const std::string site = ascii_lower(*sec_fetch_site);
    // A browser also says same-site for another port or a sibling subdomain, so that is not the
    // share's own page. A missing header, "same-origin", "none" and unknown values count as
    // direct.
    return site == "cross-site" || site == "same-site" ? RequestSite::foreign : RequestSite::direct;
}

std::string view_content_type(const std::string& type) {
    // Parameters and case must not hide a type: "Text/HTML; charset=x" is tested as "text/html".
    const std::string essence = ascii_lower(std::string_view(type).substr(0, type.find(';')));
    static constexpr std::array<std::string_view, 5> kRunnable{"html", "javascript", "ecmascript", "xsl", "multipart/"};
    // The ending catches "image/svg+xml" as well as "text/xml".
    bool runnable = essence.ends_with("xml") || essence == "message/rfc822";
    for (const std::string_view word : kRunnable) runnable = runnable || essence.find(word) != std::string::npos;
    return runnable ? "text/plain; charset=utf-8" : type;
}

std::optional<std::string> file_policy(std::string_view type) {
    if (type == "application/pdf") return std::nullopt;
    return "sandbox";
}

}  // namespace zv_core
