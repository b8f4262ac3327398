// Pictures of the pool's photos: small ones for the listing, large ones for
// photos a phone's browser cannot show itself (HEIC). A file is reached by
// exactly the rules of its download under /f/; its picture is made in turn
// on the share's thumbnail worker and kept in the thumbnail cache.
#include "zv_core/pool/platform.hpp"
#include "zv_core/pool/pool.hpp"
#include "zv_core/server/file_io.hpp"
#include "zv_core/server/file_validators.hpp"
#include "zv_core/server/handler.hpp"
#include "zv_core/server/share_state.hpp"

namespace zv_core::detail {

void Handler::send_picture(const std::string& rel, int long_side) {
    const auto opened = open_visible_file(rel, "找不到");
    if (!opened) return;
    const platform::FileStamp& stamp = opened->stamp;

    // The picture changes only with its file. Weak: another version of
    // this program may encode the same picture a little differently.
    const std::string tag = entity_tag(stamp);
    Headers fields{{"Cache-Control", "private, no-cache"}, {"X-Content-Type-Options", "nosniff"}, {"ETag", "W/" + tag}};
    if (const auto match = request_.header("If-None-Match"); match && none_match(*match, tag)) {
        wire_.write(head_of(304, fields));
        return;
    }

    using Kind = thumbs::ThumbWorker::Outcome::Kind;
    const auto outcome = share_.thumbs.get({opened->path, stamp, long_side}, !share_.thumbs.cache_inside(share_.pool()));
    if (outcome.kind == Kind::busy) {
        send(503, "照片縮圖還在排隊，請稍後再試", kHtml, {{"Retry-After", "5"}});
        return;
    }
    // Tells a kept picture from one made now, to tests and to a browser's
    // developer tools.
    const std::pair<std::string, std::string> timing{
        "Server-Timing", outcome.kind == Kind::kept ? "thumb;desc=\"hit\"" : "thumb;desc=\"made\""};
    if (!outcome.picture) {
        send(404, "這個檔案沒辦法做成縮圖", kHtml, {timing});
        return;
    }
    const std::string& jpeg = *outcome.picture;
    fields.insert(fields.begin(), {{"Content-Type", "image/jpeg"}, {"Content-Length", std::to_string(jpeg.size())}});
    fields.push_back(timing);
    wire_.write(head_of(200, fields), request_.is_head() ? std::string_view() : std::string_view(jpeg));
}

}  // namespace zv_core::detail
