// The routes of a share's HTTP interface: the key URL and its cookie, the
// refusal of everyone without it, the page, the listing and deletion.
// Downloads and uploads are in handler_transfers.cpp, pictures of photos in
// handler_thumbs.cpp.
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

std::string pool_label(const fs::path& pool) {
    fs::path normal = fs::absolute(pool).lexically_normal();
    if (!normal.has_filename() && normal.has_relative_path()) normal = normal.parent_path();
    const std::string last = path_utf8(normal.filename());
    return last.empty() ? path_utf8(normal) : last;
}

std::optional<std::string> Request::header(std::string_view name) const {
    for (const auto& [n, v] : headers)
        if (ascii_iequals(n, name)) return v;
    return std::nullopt;
}

Handler::Handler(ShareState& share, Wire& wire, const Request& request)
    : share_(share), wire_(wire), request_(request), token_(share.token()) {}

void Handler::handle() {
    // Without a Host (HTTP/1.0) no browser can have been sent by a name.
    // The machine's name is read once: renaming a PC takes a restart.
    static const std::string machine = platform::machine_name();
    if (const auto host = request_.header("Host"); host && !trusted_host(*host, machine)) {
        wire_.close_after();
        send(421, "這個網址不是這台電腦");
        return;
    }
    if (request_.method == "PUT")
        on_put();
    else if (request_.method == "POST")
        on_post();
    else if (request_.method == "PATCH") {
        if (const auto target = body_route(is_upload_path)) append_upload(upload_id(target->path));
    } else if (request_.method == "DELETE") {
        if (const auto target = body_route(is_upload_path)) cancel_upload(upload_id(target->path));
    } else
        on_get();
}

std::string Handler::head_of(int status, const Headers& fields) const {
    return response_head(status, fields, wire_.will_close());
}

void Handler::send(int status, std::string_view body, std::string_view type, const Headers& extra) {
    Headers fields{{"Content-Type", std::string(type)},
                   {"Content-Length", std::to_string(body.size())},
                   {"Cache-Control", "no-store"},
                   {"X-Content-Type-Options", "nosniff"}};
    fields.insert(fields.end(), extra.begin(), extra.end());
    wire_.write(head_of(status, fields), request_.is_head() ? std::string_view() : body);
}

void Handler::send_json(int status, const nlohmann::ordered_json& record, const Headers& extra) {
    // File names on Linux need not be valid UTF-8: replace, never throw.
    send(status, record.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace), kJson, extra);
}

void Handler::deny() {
    wire_.close_after();
    send(403, zv_page::DENIED, kHtml, kNoFraming);
}

std::string Handler::cookie_name() const {
    return std::string(kSharedCookie) + "-" + std::to_string(request_.port);
}

RequestSite Handler::site() const {
    return request_site(request_.header("Sec-Fetch-Site"));
}

bool Handler::authed() {
    const std::string header = request_.header("Cookie").value_or("");
    auto values = cookie_values(header, cookie_name());
    const auto shared = cookie_values(header, kSharedCookie);
    values.insert(values.end(), shared.begin(), shared.end());
    const bool ok = share_.check_cookie(client(), values, token_, site());
    if (ok) wire_.mark_authorised(token_);
    return ok;
}

void Handler::on_get() {
    const Target target = split_target(request_.target);
    const auto params = parse_query(target.query);
    if (target.path == "/" && params.count("k")) {
        if (!share_.check_key(client(), param(params, "k"), token_, site())) {
            deny();
            return;
        }
        wire_.mark_authorised(token_);
        share_.event(VisitEvent{client(), request_.header("User-Agent").value_or("")});
        send(302, {}, kHtml,
              {{"Location", "/"}, {"Set-Cookie", cookie_name() + "=" + token_ + std::string(kCookieAttributes)}});
        return;
    }
    if (!authed()) {
        deny();
        return;
    }
    if (target.path == "/")
        send(200, zv_page::PAGE, kHtml, kNoFraming);
    else if (target.path == "/api/list")
        send_listing(param(params, "dir"));
    else if (target.path == "/api/zip")
        zip_folder(param(params, "dir"));
    else if (is_upload_path(target.path))
        upload_offset(upload_id(target.path));
    else if (target.path == "/api/thumb")
        send_picture(param(params, "path"), THUMB_SIDE);
    else if (target.path == "/api/preview")
        send_picture(param(params, "path"), PREVIEW_SIDE);
    else if (target.path.starts_with("/f/"))
        download(percent_decode(std::string_view(target.path).substr(3), false), params.count("dl") > 0);
    else if (target.path == "/favicon.ico")
        send(404);
    else
        send(404, "找不到");
}

std::optional<Target> Handler::body_route(bool (*served)(std::string_view path)) {
    Target target = split_target(request_.target);
    if (!authed()) {
        deny();
        return std::nullopt;
    }
    if (!served(target.path)) {
        wire_.close_after();
        send(404);
        return std::nullopt;
    }
    return target;
}

void Handler::on_put() {
    if (const auto target = body_route([](std::string_view path) { return path == "/api/up"; })) {
        const auto params = parse_query(target->query);
        upload(param(params, "dir"), param(params, "name"));
    }
}

void Handler::on_post() {
    const auto target = body_route(
        [](std::string_view path) { return path == "/api/del" || path == "/api/text" || path == "/api/zip" ||
                                            path == UPLOADS_PATH; });
    if (!target) return;
    if (target->path == UPLOADS_PATH)
        begin_upload();
    else if (target->path == "/api/text")
        receive_text();
    else if (target->path == "/api/zip")
        zip_chosen();
    else
        delete_file(param(parse_query(target->query), "path"));
}

void Handler::send_listing(const std::string& dir) {
    const fs::path pool = share_.pool();
    try {
        send(200, listing_text(list_dir(pool, dir), pool_label(pool), share_.allow_delete()), kJson);
    } catch (const NotFound&) {
        send_json(404, {{"error", "找不到這個資料夾"}});
    } catch (const std::system_error& e) {
        send_json(500, {{"error", "讀不到資料夾：" + e.code().message()}});
    }
}

void Handler::delete_file(const std::string& rel) {
    const std::uint64_t announced = request_.content_length.value_or(0);
    if (announced > 0) {
        char discard[kDeleteBodyLimit];
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(announced, kDeleteBodyLimit));
        // Whatever is left unread must not be taken for the next request.
        if (wire_.read_body(discard, want) < want || announced > kDeleteBodyLimit) wire_.close_after();
    }
    if (!share_.allow_delete()) {
        send_json(403, {{"error", "電腦那邊沒有開放手機刪除檔案"}});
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
        send_json(404, {{"error", "找不到這個檔案"}});
        return;
    }
    if (!share_.recycle(*full)) {
        send_json(500, {{"error", "刪不掉（檔案可能正在使用中）"}});
        return;
    }
    share_.event(DeleteEvent{client(), path_utf8(full->filename())});
    send_json(200, {{"ok", true}});
}

}  // namespace zv_core::detail
