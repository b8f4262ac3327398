// Downloads (whole or one byte range) and uploads (streamed into a hidden
// part file, named only when complete, never overwriting).
#include "zv_core/server/limits.hpp"

#include <vector>

#include "zv_core/server/file_io.hpp"
#include "zv_core/server/handler.hpp"
#include "zv_core/server/http_util.hpp"
#include "zv_core/server/part_files.hpp"
#include "zv_core/pool/platform.hpp"
#include "zv_core/pool/pool.hpp"
#include "zv_core/server/share_state.hpp"
#include "zv_page/pages.hpp"
#include "zv_core/text/text.hpp"

namespace zv_core::detail {

void Handler::_file(const std::string& rel, bool attachment) {
    const auto full = resolve_visible(share_.pool(), rel);
    const auto info = full ? platform::stat_follow(*full) : std::nullopt;
    const std::string name = full ? path_utf8(full->filename()) : std::string();
    if (!info || info->kind != platform::FileInfo::Kind::regular) {
        _send(404, zv_page::MISSING);
        return;
    }

    const std::uint64_t size = info->size;
    RangeRequest range;
    if (const auto header = request_.header("Range")) range = parse_range(*header, size);
    if (range.kind == RangeRequest::Kind::unsatisfiable) {
        _send(416, {}, kHtml, {{"Content-Range", "bytes */" + std::to_string(size)}});
        return;
    }
    const bool partial = range.kind == RangeRequest::Kind::partial;
    const std::uint64_t first = partial ? range.first : 0;
    const std::uint64_t length = size == 0 ? 0 : (partial ? range.last : size - 1) - first + 1;

    platform::SourceFile file(*full);
    if (!file.is_open()) {
        _send(500, "打不開這個檔案（可能正在使用中）");
        return;
    }

    Headers fields{{"Content-Type", content_type(name)},
                   {"Content-Length", std::to_string(length)},
                   {"Content-Disposition", content_disposition(name, attachment)},
                   {"Accept-Ranges", "bytes"},
                   {"Cache-Control", "no-store"},
                   {"X-Content-Type-Options", "nosniff"}};
    if (partial)
        fields.emplace_back("Content-Range", "bytes " + std::to_string(range.first) + "-" +
                                                 std::to_string(range.last) + "/" + std::to_string(size));
    const std::string head = _head(partial ? 206 : 200, fields);
    if (request_.is_head() || size == 0) {
        wire_.write(head);
        return;
    }
    if (!wire_.send_file(head, file, first, length)) return;
    // Views and a player's range requests are not downloads.
    if (attachment && !partial) share_.event("down", {{"ip", _client()}, {"name", name}, {"size", size}});
}

void Handler::_upload(const std::string& dir, const std::string& name) {
    wire_.close_after();
    if (request_.transfer_encoding) {
        _json(411, {{"error", "瀏覽器沒有告訴檔案大小，請換一個瀏覽器試試"}});
        return;
    }
    if (!request_.content_length) {
        _json(411, {{"error", "瀏覽器沒有告訴檔案大小"}});
        return;
    }
    const std::uint64_t length = *request_.content_length;
    const auto folder = resolve_visible(share_.pool(), dir);
    const auto info = folder ? platform::stat_follow(*folder) : std::nullopt;
    const std::string cleaned = clean_name(name);
    if (!info || info->kind != platform::FileInfo::Kind::directory || cleaned.empty()) {
        _json(400, {{"error", "檔名或資料夾不對"}});
        return;
    }
    if (const auto free = share_.free_space(*folder);
        free && (*free < FREE_SPACE_RESERVE || length > *free - FREE_SPACE_RESERVE)) {
        _json(507, {{"error", "電腦的硬碟空間不夠（剩 " + fmt_size(static_cast<double>(*free)) + "）"}});
        return;
    }

    remove_stale_parts(*folder);
    fs::path final_path;
    std::uint64_t received = 0;
    const std::string error = _store(*folder, cleaned, length, final_path, received);
    if (!error.empty()) {
        share_.event("err", {{"ip", _client()}, {"msg", "上傳「" + cleaned + "」沒有完成：" + error}});
        _json(500, {{"error", "上傳沒有完成：" + error}});
        return;
    }
    const std::string stored = path_utf8(final_path.filename());
    share_.event("up", {{"ip", _client()}, {"name", stored}, {"size", received}, {"renamed", stored != cleaned}});
    _json(200, {{"ok", true}, {"name", stored}});
}

std::string Handler::_store(const fs::path& folder, const std::string& name, std::uint64_t length,
                            fs::path& final_path, std::uint64_t& received) {
    const fs::path part = folder / utf8_path(new_part_name(name));
    const LivePart live(part);
    platform::PartFile out;
    if (const auto ec = out.create(part)) return ec.message();

    // From here on, every way out removes the part file unless it was
    // renamed: a cut upload leaves nothing behind.
    struct PartCleanup {
        const fs::path& path;
        bool keep = false;
        ~PartCleanup() {
            std::error_code ignored;
            if (!keep) fs::remove(path, ignored);
        }
    } cleanup{part};

    if (auto error = _receive(out, length, received); !error.empty()) return error;
    if (const auto ec = out.close()) return ec.message();
    if (received < length) return "只收到 " + std::to_string(received) + " / " + std::to_string(length);
    if (const auto ec = rename_into_place(share_.lock, folder, name, part, final_path)) return ec.message();
    cleanup.keep = true;
    return {};
}

std::string Handler::_receive(platform::PartFile& out, std::uint64_t length, std::uint64_t& received) {
    std::vector<char> block(static_cast<std::size_t>(std::min<std::uint64_t>(CHUNK, length)));
    while (received < length) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(CHUNK, length - received));
        const std::size_t got = wire_.read_body(block.data(), want);
        if (got > 0) {
            if (const auto ec = out.write(block.data(), got)) return ec.message();
            received += got;
        }
        if (got < want) break;  // the phone stopped sending
    }
    return {};
}

}  // namespace zv_core::detail
