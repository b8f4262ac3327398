// What firewall-cmd and ufw report, read into a status record. Only rules
// that let in or keep out every IPv4 address count: phones reach the share
// by its IPv4 address, and a rule for some sources, one interface or one
// destination says nothing certain about a phone, so it is left out rather
// than reported as open.
#include <algorithm>
#include <array>
#include <charconv>
#include <optional>

#include "zv_core/firewall/linux_firewall.hpp"

namespace zv_core {

namespace {

constexpr std::string_view kSpace = " \t\r\n";

// Gives an empty view for text of nothing but blanks. "\r" counts as a blank, so lines that end in
// CRLF still match the plain words they are compared with. Like the pieces from split, the result
// points into the caller's text and must not outlive it.
std::string_view trim(std::string_view s) {
    const auto first = s.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(kSpace) - first + 1);
}

// Adjacent separators yield no empty pieces, so the padded columns of "22/tcp   ALLOW" come out as
// two words and empty lines vanish.
std::vector<std::string_view> split(std::string_view text, std::string_view separators) {
    std::vector<std::string_view> out;
    for (std::size_t start = 0; start < text.size();) {
        // With no separator left, find_first_of gives npos; min turns that into the text's end, so
        // the last piece is kept and the loop stops.
        const std::size_t end = std::min(text.find_first_of(separators, start), text.size());
        if (end > start) out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

std::vector<std::string_view> words(std::string_view text) {
    return split(text, kSpace);
}

std::optional<int> port_number(std::string_view digits) {
    int n = 0;
    const char* end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, n);
    // from_chars stops at the first character that is no digit, so "80x" fails on `stop`, while
    // empty or overflowing text sets `error`. Zero and numbers above 65535 are no ports.
    if (error != std::errc() || stop != end || n < 1 || n > 65535) return std::nullopt;
    return n;
}

// "8765", or a span such as "8000-8100" with `dash` between its ends.
std::optional<PortRule> port_span(std::string_view text, char dash, bool allow) {
    const std::size_t cut = text.find(dash);
    const auto first = port_number(text.substr(0, cut));
    // A single port becomes a span of one: "8765" gives 8765 to 8765. "8000-8100" is cut at index
    // 4 into 8000 and 8100, while "8000-" fails because its second half is empty.
    const auto last = cut == std::string_view::npos ? first : port_number(text.substr(cut + 1));
    if (!first || !last || *first > *last) return std::nullopt;
    return PortRule{*first, *last, allow};
}

// Keeps the kind beside the error, so an answer that made no sense differs from a firewall that
// has no rules.
FwStatus unreadable(FwKind kind) {
    FwStatus status;
    status.kind = kind;
    status.error = "看不懂 " + fw_name(kind) + " 的回答";
    return status;
}

// ufw's destination column: "8765/tcp", "53", "80,443/tcp", "8000:8100/tcp",
// "Anywhere" or "Anywhere/tcp" for every port. No value for anything that
// is not TCP, or that also names an address, an interface or IPv6.
std::optional<std::vector<PortRule>> ufw_ports(const std::vector<std::string_view>& to, bool allow) {
    std::vector<std::string_view> kept;
    for (const std::string_view w : to) {
        // "on" introduces an interface, as in "8765 on eth0".
        if (w.find("(v6)") != std::string_view::npos || w == "on") return std::nullopt;
        if (!w.starts_with("(")) kept.push_back(w);  // an application profile's name, "(OpenSSH)"
    }
    if (kept.size() != 1) return std::nullopt;
    const std::string_view target = kept[0];
    const std::size_t slash = target.find('/');
    // A target without a slash holds for every protocol, TCP included, so "53" is accepted just as
    // "53/tcp" is.
    const std::string_view protocol = slash == std::string_view::npos ? "" : target.substr(slash + 1);
    if (protocol != "" && protocol != "tcp") return std::nullopt;
    const std::string_view ports = target.substr(0, slash);
    if (ports == "Anywhere") return std::vector<PortRule>{{1, 65535, allow}};
    std::vector<PortRule> rules;
    // "80,443/tcp" becomes two rules, 80 to 80 and 443 to 443. One piece that is no port or span
    // discards the whole entry, so half a rule is never reported.
    for (const std::string_view piece : split(ports, ",")) {
        const auto span = port_span(piece, ':', allow);
        if (!span) return std::nullopt;
        rules.push_back(*span);
    }
    return rules;
}

// One line of ufw's table: "8765/tcp   ALLOW IN    Anywhere   # comment".
void add_ufw_rule(std::vector<PortRule>& rules, std::string_view line) {
    static constexpr std::array<std::string_view, 4> kActions = {"ALLOW", "LIMIT", "DENY", "REJECT"};
    // The comment goes first, because its words would otherwise be counted as part of the source
    // and the exact match below would fail.
    const std::vector<std::string_view> all = words(line.substr(0, line.find(" # ")));
    // The action word divides the line: what stands before it is the destination, what follows is
    // the direction and source. Headings and other lines without an action add nothing.
    const auto action = std::find_if(all.begin(), all.end(), [](std::string_view w) {
        return std::find(kActions.begin(), kActions.end(), w) != kActions.end();
    });
    if (action == all.end()) return;
    // LIMIT slows down repeated connections but still lets them in, so it counts as allowing.
    const bool allow = *action == "ALLOW" || *action == "LIMIT";
    auto from = action + 1;
    // The direction is optional; a line without one is taken as incoming. OUT and FWD rules do not
    // decide who may connect to this machine.
    if (from != all.end() && (*from == "IN" || *from == "OUT" || *from == "FWD")) {
        if (*from != "IN") return;
        ++from;
    }
    std::vector<std::string_view> source;
    std::copy_if(from, all.end(), std::back_inserter(source),
                 [](std::string_view w) { return w != "(log)" && w != "(log-all)"; });
    // The source must be this one word. An address, or "Anywhere (v6)" with its second word, drops
    // the rule.
    if (source != std::vector<std::string_view>{"Anywhere"}) return;
    const std::vector<std::string_view> destination(all.begin(), action);
    // "8765/tcp ALLOW IN Anywhere" ends up as {8765, 8765, true}. Rules are appended in table
    // order, which matters because ufw applies the first one that matches.
    if (const auto ports = ufw_ports(destination, allow)) rules.insert(rules.end(), ports->begin(), ports->end());
}

}  // namespace

FwStatus firewalld_status(std::string_view list_all) {
    FwStatus status;
    status.kind = FwKind::firewalld;
    bool zone = false;
    for (const std::string_view raw : split(list_all, "\n")) {
        const std::string_view line = trim(raw);
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        // Keys are compared whole, so "source-ports" and "forward-ports" are not mistaken for
        // "ports".
        const std::string_view key = line.substr(0, colon);
        const std::vector<std::string_view> values = words(line.substr(colon + 1));
        const auto has = [&](std::string_view v) { return std::find(values.begin(), values.end(), v) != values.end(); };
        if (key == "target") {
            zone = true;
            // Either the zone's target or its protocols can open everything, so the flag is only
            // ever switched on here and the order of the lines does not matter.
            status.open_by_default = status.open_by_default || has("ACCEPT");
        } else if (key == "protocols") {
            // Accepting the protocol itself lets in every TCP port, whatever the ports line lists.
            status.open_by_default = status.open_by_default || has("tcp");
        } else if (key == "ports") {
            for (const std::string_view v : values) {
                const std::size_t slash = v.find('/');
                if (slash == std::string_view::npos || v.substr(slash + 1) != "tcp") continue;
                if (const auto span = port_span(v.substr(0, slash), '-', true)) status.rules.push_back(*span);
            }
        }
    }
    // Without a target line the text was no zone listing, for example an error message, and must
    // not pass for a firewall with nothing open.
    return zone ? status : unreadable(FwKind::firewalld);
}

FwStatus ufw_status(std::string_view status_verbose) {
    const std::vector<std::string_view> lines = split(status_verbose, "\n");
    // split already drops empty lines, but a line holding only blanks or "\r" survives it, hence
    // the trim.
    const auto first = std::find_if(lines.begin(), lines.end(), [](std::string_view l) { return !trim(l).empty(); });
    FwStatus status;
    if (first == lines.end()) return unreadable(FwKind::ufw);
    if (trim(*first) == "Status: inactive") {
        status.kind = FwKind::none;
        return status;
    }
    if (trim(*first) != "Status: active") return unreadable(FwKind::ufw);
    status.kind = FwKind::ufw;
    bool table = false;
    for (auto it = first + 1; it != lines.end(); ++it) {
        const std::string_view line = trim(*it);
        if (line.starts_with("Default:")) {
            // "Default: deny (incoming), allow (outgoing), disabled (routed)"
            const std::vector<std::string_view> before = words(line.substr(0, line.find("(incoming)")));
            status.open_by_default = !before.empty() && before.back() == "allow";
        } else if (line.starts_with("--")) {
            // The dashes under the column headings mark where rules begin.
            table = true;
        } else if (table) {
            add_ufw_rule(status.rules, line);
        }
    }
    return status;
}

bool ufw_enabled(std::string_view conf) {
    for (const std::string_view raw : split(conf, "\n")) {
        const std::string_view line = trim(raw);
        if (!line.starts_with("ENABLED=")) continue;
        std::string_view value = line.substr(8);
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        // The first ENABLED line decides. ENABLED="yes" and ENABLED=yes both give true; a
        // commented-out line starts with "#" and is passed over.
        return value == "yes";
    }
    return false;
}

}  // namespace zv_core
