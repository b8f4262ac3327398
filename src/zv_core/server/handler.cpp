// The routes of a share's HTTP interface: the key URL and its cookie, the
// refusal of everyone without it, the page, the listing and deletion.
// Downloads and uploads are in transfers.cpp.
#include "zv_core/server/handler.hpp"

#include <algorithm>

#include "zv_core/server/http_response.hpp"
#include "zv_core/server/http_util.hpp"
#include "zv_core/text/json_text.hpp"
#include "zv_core/pool/platform.hpp"
#include "zv_core/pool/pool.hpp"
#include "zv_core/server/share_state.hpp"
#include "zv_core/text/env.hpp"
#include "zv_core/text/text.hpp"
#include "zv_page/pages.hpp"

namespace zv_core::detail {

namespace {

// The cookie every share once shared; still taken, so a phone that got it
// before shares had their own keeps its access.
constexpr std::string_view kSharedCookie = "zv";
constexpr std::string_view kCookieAttributes = "; Path=/; Max-Age=31536000; HttpOnly; SameSite=Lax";
constexpr std::string_view kJson = "application/json; charset=utf-8";
constexpr std::size_t kDeleteBodyLimit = 4096;
// The page and the refusal are never shown inside another site's frame,
// where that site could trick the phone's user into taps on them.
const Headers kNoFraming{{"X-Frame-Options", "DENY"}, {"Content-Security-Policy", "frame-ancestors 'none'"}};

std::string param(const std::map<std::string, std::string>& params, const std::string& name) {
    const auto it = params.find(name);
    return it == params.end() ? std::string() : it->second;
}

// The pool as the phone sees it: its last component, or the whole path for
// a drive root.
std::string pool_label(const fs::path& pool) {
    fs::path normal = fs::absolute(pool).lexically_normal();
    if (!normal.has_filename() && normal.has_relative_path()) normal = normal.parent_path();
    const std::string last = path_utf8(normal.filename());
    return last.empty() ? path_utf8(normal) : last;
}

// The listing is the one large, frequent answer: written straight to text
// instead of through a JSON document, in the field order of the interface.
std::string listing_text(const Listing& listing, const std::string& pool, bool allow_delete) {
    std::string out;
    out.reserve(128 + 48 * listing.dirs.size() + 80 * listing.files.size());
    out += "{\"path\":";
    append_json_string(out, listing.path);
    out += ",\"dirs\":[";
    for (std::size_t i = 0; i < listing.dirs.size(); ++i) {
        out += i ? ",{\"name\":" : "{\"name\":";
        append_json_string(out, listing.dirs[i].name);
        out += '}';
    }
    out += "],\"files\":[";
    for (std::size_t i = 0; i < listing.files.size(); ++i) {
        const FileEntry& f = listing.files[i];
        out += i ? ",{\"name\":" : "{\"name\":";
        append_json_string(out, f.name);
        out += ",\"size\":";
        append_json_number(out, f.size);
        out += ",\"mtime\":";
        append_json_number(out, f.mtime);
        out += '}';
    }
    out += "],\"pool\":";
    append_json_string(out, pool);
    out += allow_delete ? ",\"allow_delete\":true}" : ",\"allow_delete\":false}";
    return out;
}

}  // namespace

std::optional<std::string> Request::header(std::string_view name) const {
    for (const auto& [n, v] : headers)
        if (ascii_iequals(n, name)) return v;
    return std::nullopt;
}

Handler::Handler(ShareState& share, Wire& wire, const Request& request)
    : share_(share), wire_(wire), request_(request), token_(share.token()) {}

void Handler::handle() {
    // Without a Host (HTTP/1.0) no browser can have been sent by a name.
    if (const auto host = request_.header("Host"); host && !trusted_host(*host, platform::machine_name())) {
        wire_.close_after();
        _send(421, "這個網址不是這台電腦");
        return;
    }
    if (request_.method == "PUT")
        _put();
    else if (request_.method == "POST")
        _post();
    else if (request_.method == "PATCH") {
        if (const auto target = _body_route(is_upload_path)) _append_upload(upload_id(target->path));
    } else if (request_.method == "DELETE") {
        if (const auto target = _body_route(is_upload_path)) _cancel_upload(upload_id(target->path));
    } else
        _get();
}

std::string Handler::_head(int status, const Headers& fields) const {
    return response_head(status, fields, wire_.will_close());
}

void Handler::_send(int status, std::string_view body, std::string_view type, const Headers& extra) {
    Headers fields{{"Content-Type", std::string(type)},
                   {"Content-Length", std::to_string(body.size())},
                   {"Cache-Control", "no-store"},
                   {"X-Content-Type-Options", "nosniff"}};
    fields.insert(fields.end(), extra.begin(), extra.end());
    wire_.write(_head(status, fields), request_.is_head() ? std::string_view() : body);
}

void Handler::_json(int status, const nlohmann::ordered_json& record, const Headers& extra) {
    // File names on Linux need not be valid UTF-8: replace, never throw.
    _send(status, record.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace), kJson, extra);
}

void Handler::_deny() {
    wire_.close_after();
    _send(403, zv_page::DENIED, kHtml, kNoFraming);
}

std::string Handler::_cookie_name() const {
    return std::string(kSharedCookie) + "-" + std::to_string(request_.port);
}

RequestSite Handler::_site() const {
    return request_site(request_.header("Sec-Fetch-Site"));
}

bool Handler::_authed() {
    const std::string header = request_.header("Cookie").value_or("");
    auto values = cookie_values(header, _cookie_name());
    const auto shared = cookie_values(header, kSharedCookie);
    values.insert(values.end(), shared.begin(), shared.end());
    const bool ok = share_.check_cookie(_client(), values, token_, _site());
    if (ok) wire_.mark_authorised(token_);
    return ok;
}

void Handler::_get() {
    const Target target = split_target(request_.target);
    const auto params = parse_query(target.query);
    if (target.path == "/" && params.count("k")) {
        if (!share_.check_key(_client(), param(params, "k"), token_, _site())) {
            _deny();
            return;
        }
        wire_.mark_authorised(token_);
        share_.event(VisitEvent{_client(), request_.header("User-Agent").value_or("")});
        _send(302, {}, kHtml,
              {{"Location", "/"}, {"Set-Cookie", _cookie_name() + "=" + token_ + std::string(kCookieAttributes)}});
        return;
    }
    if (!_authed()) {
        _deny();
        return;
    }
    if (target.path == "/")
        _send(200, zv_page::PAGE, kHtml, kNoFraming);
    else if (target.path == "/api/list")
        _list(param(params, "dir"));
    else if (is_upload_path(target.path))
        _upload_offset(upload_id(target.path));
    else if (target.path.starts_with("/f/"))
        _file(percent_decode(std::string_view(target.path).substr(3), false), params.count("dl") > 0);
    else if (target.path == "/favicon.ico")
        _send(404);
    else
        _send(404, "找不到");
}

std::optional<Target> Handler::_body_route(bool (*served)(std::string_view path)) {
    Target target = split_target(request_.target);
    if (!_authed()) {
        _deny();
        return std::nullopt;
    }
    if (!served(target.path)) {
        wire_.close_after();
        _send(404);
        return std::nullopt;
    }
    return target;
}

void Handler::_put() {
    if (const auto target = _body_route([](std::string_view path) { return path == "/api/up"; })) {
        const auto params = parse_query(target->query);
        _upload(param(params, "dir"), param(params, "name"));
    }
}

void Handler::_post() {
    const auto target =
        _body_route([](std::string_view path) { return path == "/api/del" || path == UPLOADS_PATH; });
    if (!target) return;
    if (target->path == UPLOADS_PATH)
        _begin_upload();
    else
        _delete(param(parse_query(target->query), "path"));
}

void Handler::_list(const std::string& dir) {
    const fs::path pool = share_.pool();
    try {
        _send(200, listing_text(list_dir(pool, dir), pool_label(pool), share_.allow_delete()), kJson);
    } catch (const NotFound&) {
        _json(404, {{"error", "找不到這個資料夾"}});
    } catch (const std::system_error& e) {
        _json(500, {{"error", "讀不到資料夾：" + e.code().message()}});
    }
}

void Handler::_delete(const std::string& rel) {
    const std::uint64_t announced = request_.content_length.value_or(0);
    if (announced > 0) {
        char discard[kDeleteBodyLimit];
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(announced, kDeleteBodyLimit));
        // Whatever is left unread must not be taken for the next request.
        if (wire_.read_body(discard, want) < want || announced > kDeleteBodyLimit) wire_.close_after();
    }
    if (!share_.allow_delete()) {
        _json(403, {{"error", "電腦那邊沒有開放手機刪除檔案"}});
        return;
    }
    const fs::path pool = share_.pool();
    // Hidden entries (a part file an upload is still writing among them)
    // do not exist for phones, here as on every other route.
    const auto root = resolve(pool, "");
    const auto full = resolve_visible(pool, rel);
    const auto info = full ? platform::stat_follow(*full) : std::nullopt;
    const bool is_pool = full && root && inside(*full, *root);
    if (!full || is_pool || !info || info->kind != platform::FileInfo::Kind::regular) {
        _json(404, {{"error", "找不到這個檔案"}});
        return;
    }
    if (!share_.recycle(*full)) {
        _json(500, {{"error", "刪不掉（檔案可能正在使用中）"}});
        return;
    }
    share_.event(DeleteEvent{_client(), path_utf8(full->filename())});
    _json(200, {{"ok", true}});
}

}  // namespace zv_core::detail
