#include "zv_core/server/file_validators.hpp"

#include <chrono>
#include <cstdio>

#include "zv_core/server/http_util.hpp"

namespace zv_core {

namespace {

bool blank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trim_blanks(std::string_view text) {
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

std::string entity_tag(const platform::FileStamp& stamp) {
    char text[64];
    std::snprintf(text, sizeof text, "\"%llx-%llx-%llx\"", static_cast<unsigned long long>(stamp.size),
                  static_cast<unsigned long long>(stamp.mtime_ns), static_cast<unsigned long long>(stamp.id));
    return text;
}

std::string last_modified(const platform::FileStamp& stamp) {
    using namespace std::chrono;
    return http_date(system_clock::time_point(floor<seconds>(nanoseconds(stamp.mtime_ns))));
}

bool none_match(std::string_view header, std::string_view tag) {
    std::string_view rest = trim_blanks(header);
    if (rest == "*") return true;
    while (!rest.empty()) {
        if (rest.starts_with("W/")) rest.remove_prefix(2);
        if (!rest.starts_with('"')) return false;
        const std::size_t close = rest.find('"', 1);
        if (close == std::string_view::npos) return false;
        if (rest.substr(0, close + 1) == tag) return true;
        rest = trim_blanks(rest.substr(close + 1));
        if (!rest.starts_with(',')) return false;
        // Empty list elements are allowed: ", ," counts as nothing.
        while (!rest.empty() && (rest.front() == ',' || blank(rest.front()))) rest.remove_prefix(1);
    }
    return false;
}

bool range_still_valid(std::string_view if_range, std::string_view tag, std::string_view modified) {
    const std::string_view value = trim_blanks(if_range);
    return value == tag || value == modified;
}

}  // namespace zv_core
