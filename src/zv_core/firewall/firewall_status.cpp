// The firewall status query and what its answer allows.
#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <limits>

#include <nlohmann/json.hpp>

#include "zv_core/firewall/firewall.hpp"
#include "zv_core/text/text.hpp"

namespace zv_core {

namespace {

using json = nlohmann::json;

// Runs the firewall check script, reads its JSON into an FwStatus, and answers from such a status
// whether a port gets through. ps_fw_status hands the finished run to status_from_run, which
// either returns a status holding just an error or fills the port lists, the block count and the
// program's allow rules. The JSON readers tolerate missing keys and unexpected types by yielding
// empty values. app_allows then judges the program's own rules, while lets_in judges port ranges
// and the default.
constexpr std::size_t kErrorChars = 200;
constexpr std::chrono::seconds kStatusLimit{30};

std::string trim(std::string_view text) {
    // Works on code points, so that wide Unicode spaces are removed as well as ASCII ones. For
    // blank text `first` is the end and `last` the beginning, which the comparison below turns
    // into an empty string.
    std::u32string cps = utf8_decode(text);
    const auto keep = [](char32_t c) { return !is_unicode_space(c); };
    const auto first = std::find_if(cps.begin(), cps.end(), keep);
    const auto last = std::find_if(cps.rbegin(), cps.rend(), keep).base();
    return first < last ? utf8_encode(std::u32string(first, last)) : std::string();
}

// The first characters (not bytes) of a text.
std::string first_chars(std::string_view text, std::size_t n) {
    std::u32string cps = utf8_decode(text);
    if (cps.size() > n) cps.resize(n);
    return utf8_encode(cps);
}

FwStatus failure(std::string_view why) {
    FwStatus status;
    status.error = first_chars(why, kErrorChars);
    return status;
}

// A text or a number as text; no value for anything else.
std::optional<std::string> text_of(const json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number()) return v.dump();
    return std::nullopt;
}

// PowerShell writes a one-element array as its single element, so a text or
// a number stands for a list of one.
std::vector<std::string> texts(const json& object, const char* key) {
    std::vector<std::string> out;
    const auto it = object.find(key);
    // A missing key and a JSON null both mean an empty list.
    if (it == object.end() || it->is_null()) return out;
    if (!it->is_array()) {
        if (auto t = text_of(*it)) out.push_back(*t);
        return out;
    }
    for (const json& element : *it)
        if (auto t = text_of(element)) out.push_back(*t);
    return out;
}

int count_of(const json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number()) return 0;
    const double n = it->get<double>();
    // The value is clamped while still a double, because converting one that is out of int's range
    // is undefined: 1e12 becomes 2147483647, and a negative count becomes 0.
    return n > 0 ? static_cast<int>(std::min(n, static_cast<double>(std::numeric_limits<int>::max()))) : 0;
}

std::string rule_field(const json& rule, const char* key) {
    const auto it = rule.find(key);
    return it == rule.end() ? std::string() : text_of(*it).value_or("");
}

std::vector<AppRule> app_rules(const json& object) {
    std::vector<AppRule> out;
    const auto it = object.find("app");
    if (it == object.end()) return out;
    const auto add = [&](const json& rule) {
        if (rule.is_object()) out.push_back({rule_field(rule, "p"), rule_field(rule, "r"), rule_field(rule, "t")});
    };
    // One rule may arrive as a bare object in place of an array and is then a list of one.
    // Elements that are not objects are skipped by `add`.
    if (it->is_array())
        std::for_each(it->begin(), it->end(), add);
    else
        add(*it);
    return out;
}

// The trimmed pieces of a comma-joined list.
std::vector<std::string> pieces(std::string_view joined) {
    std::vector<std::string> out;
    // The loop ends only after the piece behind the last comma, so there is always at least one
    // piece: "80, 443" gives "80" and "443", and an empty text gives one empty piece.
    for (std::size_t start = 0;;) {
        const std::size_t comma = joined.find(',', start);
        out.push_back(trim(joined.substr(start, comma == std::string_view::npos ? joined.npos : comma - start)));
        if (comma == std::string_view::npos) return out;
        start = comma + 1;
    }
}

// Compares whole pieces, exactly and with case, so port 80 is not found in "8080,443".
bool has_piece(std::string_view joined, std::initializer_list<std::string_view> wanted) {
    const auto list = pieces(joined);
    return std::any_of(list.begin(), list.end(), [&](const std::string& piece) {
        return std::find(wanted.begin(), wanted.end(), piece) != wanted.end();
    });
}

}  // namespace

FwStatus status_from_run(const PsResult& run) {
    // PowerShell's own error text is preferred; the exit code is shown only when that text is
    // blank.
    if (run.exit_code != 0) {
        const std::string err = trim(run.err);
        return failure(err.empty() ? "查不到防火牆（" + std::to_string(run.exit_code) + "）" : err);
    }
    const std::string out = trim(run.out);
    // With exceptions off, broken JSON becomes a discarded value, which is no object and so ends
    // in the error below. Blank output counts as {}, a status with no rules.
    const json answer = json::parse(out.empty() ? "{}" : out, nullptr, /*allow_exceptions=*/false);
    if (!answer.is_object()) return failure("看不懂防火牆查詢結果");
    FwStatus status;
    status.ports = texts(answer, "ports");
    status.wan_ports = texts(answer, "wan");
    status.blocked = count_of(answer, "blocked");
    status.app = app_rules(answer);
    return status;
}

FwStatus ps_fw_status(const std::optional<std::filesystem::path>& exe) {
    return status_from_run(ps_run(fw_check_script(exe), kStatusLimit));
}

// One rule must match on protocol, port and, for WAN, remote address together. A TCP rule for
// "8765" from "LocalSubnet" allows port 8765 on the LAN but not with `wan` set.
bool app_allows(const FwStatus& status, int port, bool wan) {
    const std::string port_text = std::to_string(port);
    for (const AppRule& rule : status.app) {
        const std::string protocol = ascii_lower(rule.t);
        if (protocol != "tcp" && protocol != "any") continue;
        if (!has_piece(rule.p, {"Any", port_text})) continue;
        // A rule limited to LocalSubnet or to given addresses does not let
        // phones outside in.
        if (!wan || has_piece(rule.r, {"Any"})) return true;
    }
    return false;
}

bool lets_in(const FwStatus& status, int port) {
    if (status.kind == FwKind::none) return true;
    // The first rule whose range holds the port decides, so the order of the rules matters: a deny
    // for 8000 to 9000 ahead of an allow for 8765 keeps 8765 shut. The default counts only when no
    // range matches.
    for (const PortRule& rule : status.rules)
        if (rule.first <= port && port <= rule.last) return rule.allow;
    return status.open_by_default;
}

std::string fw_name(FwKind kind) {
    switch (kind) {
        case FwKind::firewalld:
            return "firewalld";
        case FwKind::ufw:
            return "ufw";
        case FwKind::windows:
        case FwKind::none:
        case FwKind::unknown:
            break;
    }
    return "防火牆";
}

}  // namespace zv_core
