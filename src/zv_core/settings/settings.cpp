#include "zv_core/settings/settings.hpp"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>

#include <nlohmann/json.hpp>

#include "zv_core/pool/pool.hpp"
#include "zv_core/settings/settings_leaf.hpp"
#include "zv_core/text/text.hpp"
#include "zv_core/server/token.hpp"

namespace zv_core {

namespace {

using json = nlohmann::json;

constexpr int kLowestPort = 1024;
constexpr int kHighestPort = 65000;

std::optional<json> read_json(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return std::nullopt;
    // The parser refuses invalid UTF-8 inside strings as well as broken JSON.
    json value = json::parse(bytes, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

const json* field(const json& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// A value is taken only when its JSON type is exactly the default's: a hand
// edit that writes "9000", 9000.0 or true for the port must not pass.
void take(const json& object, const char* key, std::string& out) {
    if (const json* v = field(object, key); v && v->is_string()) out = v->get<std::string>();
}

void take(const json& object, const char* key, bool& out) {
    if (const json* v = field(object, key); v && v->is_boolean()) out = v->get<bool>();
}

void take(const json& object, const char* key, double& out) {
    if (const json* v = field(object, key); v && v->is_number_float()) out = v->get<double>();
}

// A whole number from 1024 to 65000; anything else is the default port.
int port_from(const json* v) {
    if (!v || !v->is_number_integer()) return DEFAULT_PORT;
    if (v->is_number_unsigned()) {
        const auto n = v->get<std::uint64_t>();
        return n >= kLowestPort && n <= kHighestPort ? static_cast<int>(n) : DEFAULT_PORT;
    }
    const auto n = v->get<std::int64_t>();
    return n >= kLowestPort && n <= kHighestPort ? static_cast<int>(n) : DEFAULT_PORT;
}

bool valid_token(std::string_view token) {
    if (token.size() < 8 || token.size() > 40) return false;
    for (const char c : token) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                        c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

std::string valid_or_new_token(std::string token) {
    return valid_token(token) ? token : new_token();
}

std::string valid_channel(std::string channel) {
    return channel == "ppp" ? channel : "lan";
}

// A saved share is taken only with a pool; its other keys follow share 1's
// rules. An earlier version's file has no list at all.
std::vector<SavedShare> saved_shares(const json* list) {
    std::vector<SavedShare> out;
    if (!list || !list->is_array()) return out;
    for (const json& entry : *list) {
        if (out.size() == MAX_SAVED_SHARES) break;
        if (!entry.is_object()) continue;
        SavedShare sh;
        take(entry, "pool", sh.pool);
        if (sh.pool.empty()) continue;
        sh.port = port_from(field(entry, "port"));
        take(entry, "token", sh.token);
        sh.token = valid_or_new_token(std::move(sh.token));
        take(entry, "channel", sh.channel);
        sh.channel = valid_channel(std::move(sh.channel));
        take(entry, "allow_delete", sh.allow_delete);
        take(entry, "ip", sh.ip);
        take(entry, "ip_ppp", sh.ip_ppp);
        out.push_back(std::move(sh));
    }
    return out;
}

// One key a line, one space of indent, CR LF line ends, no line end after
// the closing brace.
std::string settings_text(const Settings& s) {
    nlohmann::ordered_json record;
    record["pool"] = s.pool;
    record["port"] = s.port;
    record["token"] = s.token;
    record["ip"] = s.ip;
    record["ip_ppp"] = s.ip_ppp;
    record["channel"] = s.channel;
    record["allow_delete"] = s.allow_delete;
    record["autostart"] = s.autostart;
    record["close_to_tray"] = s.close_to_tray;
    record["zoom"] = s.zoom;  // a double is always written with a point or an exponent
    if (!s.shares.empty()) {
        auto& list = record["shares"] = nlohmann::ordered_json::array();
        for (const SavedShare& sh : s.shares)
            list.push_back({{"pool", sh.pool}, {"port", sh.port}, {"token", sh.token}, {"channel", sh.channel},
                            {"allow_delete", sh.allow_delete}, {"ip", sh.ip}, {"ip_ppp", sh.ip_ppp}});
    }
    // Non-ASCII as itself, so a Chinese pool folder stays readable in the file.
    const std::string lf = record.dump(1, ' ', /*ensure_ascii=*/false, json::error_handler_t::replace);
    // Strings escape their line breaks, so every raw "\n" is a line end.
    std::string crlf;
    crlf.reserve(lf.size() + 16);
    for (const char c : lf) {
        if (c == '\n') crlf.push_back('\r');
        crlf.push_back(c);
    }
    return crlf;
}

}  // namespace

fs::path settings_path() {
    return platform::app_data_dir() / utf8_path(APP_KEY) / "settings.json";
}

std::error_code make_settings_dir() {
    const fs::path folder = settings_path().parent_path();
    if (auto ec = platform::create_private_dirs(folder)) return ec;
    return platform::close_to_others(folder);
}

Settings load_settings() {
    Settings s = DEFAULTS;
    const std::optional<json> file = read_json(settings_path());
    if (file && file->is_object()) {
        take(*file, "pool", s.pool);
        s.port = port_from(field(*file, "port"));
        take(*file, "token", s.token);
        take(*file, "ip", s.ip);
        take(*file, "ip_ppp", s.ip_ppp);
        take(*file, "channel", s.channel);
        take(*file, "allow_delete", s.allow_delete);
        take(*file, "autostart", s.autostart);
        take(*file, "close_to_tray", s.close_to_tray);
        take(*file, "zoom", s.zoom);
        s.shares = saved_shares(field(*file, "shares"));
    }
    s.token = valid_or_new_token(std::move(s.token));
    if (s.pool.empty()) s.pool = path_utf8(default_pool());
    s.channel = valid_channel(std::move(s.channel));
    return s;
}

std::error_code save_settings(const Settings& settings) {
    if (auto ec = make_settings_dir()) return ec;
    const fs::path path = settings_path();
    fs::path temp = path;
    temp += ".tmp";
    if (auto ec = platform::write_private_file(temp, settings_text(settings))) return ec;
    return platform::replace_file(temp, path);
}

}  // namespace zv_core
