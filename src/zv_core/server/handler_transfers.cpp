// Downloads (whole or one byte range) and uploads (streamed into a hidden
// part file, named only when complete, never overwriting).
#include "zv_core/server/limits.hpp"

#include <vector>

#include "zv_core/server/file_io.hpp"
#include "zv_core/server/file_validators.hpp"
#include "zv_core/server/handler.hpp"
#include "zv_core/server/http_util.hpp"
#include "zv_core/server/part_files.hpp"
#include "zv_core/pool/platform.hpp"
#include "zv_core/pool/pool.hpp"
#include "zv_core/server/share_state.hpp"
#include "zv_core/server/write_errors.hpp"
#include "zv_page/pages.hpp"
#include "zv_core/text/text.hpp"

namespace zv_core::detail {

namespace {

std::string no_space_text(std::uint64_t free) {
    return "電腦的硬碟空間不夠（剩 " + fmt_size(static_cast<double>(free)) + "）";
}

}  // namespace

// Sends the error reply itself when it returns null, so a caller must return at once and send
// nothing more. A path that resolve_visible rejects, a missing file and a folder all get the same
// 404, with the caller's text.
std::unique_ptr<platform::OpenedFile> Handler::open_visible_file(const std::string& rel, std::string_view missing) {
    const auto full = resolve_visible(share_.pool(), rel);
    const auto info = full ? platform::stat_follow(*full) : std::nullopt;
    if (!info || info->kind != platform::FileInfo::Kind::regular) {
        send(404, missing);
        return nullptr;
    }
    auto opened = std::make_unique<platform::OpenedFile>(*full);
    // The stamp is taken from the open file, not from the path lookup above, so the size and
    // validators sent later describe the very file whose bytes go out, even if the path was given
    // another file in between.
    const auto stamp = opened->file.is_open() ? opened->file.stamp() : std::nullopt;
    if (!stamp) {
        send(500, "打不開這個檔案（可能正在使用中）");
        return nullptr;
    }
    opened->stamp = *stamp;
    return opened;
}

// Answers in a fixed order: 304 if the phone already holds this version, then 416 for a range
// outside the file, then 206 or 200. The 304 check comes before Range is looked at, so a matching
// tag wins over a requested range.
void Handler::download(const std::string& rel, bool attachment) {
    const auto opened = open_visible_file(rel, zv_page::MISSING);
    if (!opened) return;
    platform::SourceFile& file = opened->file;
    const std::string name = path_utf8(opened->path.filename());
    const std::uint64_t size = opened->stamp.size;
    const std::string tag = entity_tag(opened->stamp), modified = last_modified(opened->stamp);
    const Headers validators{{"ETag", tag}, {"Last-Modified", modified}};
    if (const auto match = request_.header("If-None-Match"); match && none_match(*match, tag)) {
        Headers fields{{"Cache-Control", "no-store"}, {"X-Content-Type-Options", "nosniff"}};
        fields.insert(fields.end(), validators.begin(), validators.end());
        wire_.write(head_of(304, fields));
        return;
    }

    // A resumed download asks for the rest only of the version it holds;
    // any other version comes whole.
    RangeRequest range;
    const auto if_range = request_.header("If-Range");
    // Without If-Range the range counts as it stands. If the validator no longer matches, range
    // keeps its default kind and the whole file goes out with status 200.
    if (const auto header = request_.header("Range");
        header && (!if_range || range_still_valid(*if_range, tag, modified)))
        range = parse_range(*header, size);
    if (range.kind == RangeRequest::Kind::unsatisfiable) {
        send(416, {}, kHtml, {{"Content-Range", "bytes */" + std::to_string(size)}});
        return;
    }
    const bool partial = range.kind == RangeRequest::Kind::partial;
    const std::uint64_t first = partial ? range.first : 0;
    // Both ends are inclusive, hence the + 1: with size 1000, "bytes=200-499" gives 300 and
    // "bytes=-100" gives 999 - 900 + 1 = 100. An empty file is handled apart, because size - 1
    // would wrap around.
    const std::uint64_t length = size == 0 ? 0 : (partial ? range.last : size - 1) - first + 1;

    // A file in the pool may be a page someone saved or a guest uploaded:
    // viewed on the share's own origin, its scripts could list, read and
    // delete the pool with the phone's cookie.
    const std::string type = attachment ? content_type(name) : view_content_type(content_type(name));
    Headers fields{{"Content-Type", type},
                   {"Content-Length", std::to_string(length)},
                   {"Content-Disposition", content_disposition(name, attachment)},
                   {"Accept-Ranges", "bytes"},
                   {"Cache-Control", "no-store"},
                   {"X-Content-Type-Options", "nosniff"}};
    fields.insert(fields.end(), validators.begin(), validators.end());
    // Chosen from the type actually sent, which for a view may differ from the one the file's name
    // gives.
    if (const auto policy = file_policy(type)) fields.emplace_back("Content-Security-Policy", *policy);
    if (partial)
        fields.emplace_back("Content-Range", "bytes " + std::to_string(range.first) + "-" +
                                                 std::to_string(range.last) + "/" + std::to_string(size));
    const std::string head = head_of(partial ? 206 : 200, fields);
    if (request_.is_head() || size == 0) {
        wire_.write(head);
        return;
    }
    if (!attachment) {
        // A view or a player's range request: not a transfer to follow.
        std::atomic<std::uint64_t> sent{0};
        wire_.send_file(head, file, first, length, sent);
        return;
    }
    // The entry is given the size of the whole file and the offset of the range, not the length of
    // the range. It must outlive send_file, which counts into it.
    auto listed = transfer(name, false, size, first);
    // A transfer that breaks off raises no event. Neither does a resumed one, even if it reaches
    // the end of the file, since it is partial.
    if (!wire_.send_file(head, file, first, length, listed.done())) return;
    // Views and a player's range requests are not downloads.
    if (!partial) share_.event(DownloadEvent{client(), name, size});
}

// Refuses what it can before reading any of the body, then lets store() do the receiving. The
// event and the reply carry the name the file really got, which may differ from the one asked for.
void Handler::upload(const std::string& dir, const std::string& name) {
    // Set before the first check because each refusal below leaves the body unread, and those
    // bytes would otherwise be taken for the next request.
    wire_.close_after();
    if (request_.transfer_encoding) {
        send_json(411, {{"error", "瀏覽器沒有告訴檔案大小，請換一個瀏覽器試試"}});
        return;
    }
    if (!request_.content_length) {
        send_json(411, {{"error", "瀏覽器沒有告訴檔案大小"}});
        return;
    }
    const std::uint64_t length = *request_.content_length;
    const auto folder = resolve_visible(share_.pool(), dir);
    const auto info = folder ? platform::stat_follow(*folder) : std::nullopt;
    const std::string cleaned = clean_name(name);
    if (!info || info->kind != platform::FileInfo::Kind::directory || cleaned.empty()) {
        send_json(400, {{"error", "檔名或資料夾不對"}});
        return;
    }
    if (const auto free = short_of_space(*folder, length)) {
        no_space(*free);
        return;
    }

    remove_stale_parts(*folder);
    fs::path final_path;
    std::uint64_t received = 0;
    auto listed = transfer(cleaned, true, length, 0);
    const Receipt receipt = store(*folder, cleaned, length, final_path, received, listed.done());
    if (!receipt.ok()) {
        upload_failed(cleaned, receipt);
        return;
    }
    const std::string stored = path_utf8(final_path.filename());
    share_.event(UploadEvent{client(), stored, received, stored != cleaned});
    send_json(200, {{"ok", true}, {"name", stored}});
}

// Gives the free space when the upload does not fit, and nothing when it does or when the free
// space is unknown. With 10 GB free and 4 GB kept back for the reserve and other uploads'
// promises, up to 6 GB is accepted.
std::optional<std::uint64_t> Handler::short_of_space(const fs::path& folder, std::uint64_t length) {
    const auto free = share_.free_space(folder);
    if (!free) return std::nullopt;
    const std::uint64_t kept = FREE_SPACE_RESERVE + SpaceBook::promised(platform::volume_of(folder));
    // The first test guards the subtraction: with less free than is kept, the unsigned difference
    // would wrap to a huge number and let any upload through.
    if (*free < kept || length > *free - kept) return free;
    return std::nullopt;
}

void Handler::no_space(std::uint64_t free, const Headers& extra) {
    send_json(507, {{"error", no_space_text(free)}}, extra);
}

// The event for the owner and the reply to the phone carry the same reason. Lack of space goes
// first and becomes a 507; every other failure is a 500.
void Handler::upload_failed(const std::string& name, const Receipt& receipt, const Headers& extra) {
    const std::string error = receipt.space_left ? no_space_text(*receipt.space_left) : receipt.error;
    share_.event(ErrorEvent{client(), "上傳「" + name + "」沒有完成：" + error});
    if (receipt.space_left)
        no_space(*receipt.space_left, extra);
    else
        send_json(500, {{"error", "上傳沒有完成：" + error}}, extra);
}

TransferBook::Entry Handler::transfer(std::string name, bool upload, std::uint64_t total, std::uint64_t first) {
    return {share_.transfers, {client(), std::move(name), upload, first, total, first, share_.now()}};
}

// Receives into a part file in the target folder, then closes, checks the length and renames, in
// that order, so the final name never shows a file that is cut short. The locals are destroyed in
// reverse: file, cleanup, promise, live mark.
Handler::Receipt Handler::store(const fs::path& folder, const std::string& name, std::uint64_t length,
                                 fs::path& final_path, std::uint64_t& received, std::atomic<std::uint64_t>& progress) {
    const fs::path part = folder / utf8_path(new_part_name(name));
    const LivePart live(part);
    // Held until the function ends, so that short_of_space() counts this upload's bytes when
    // another upload to the same volume is checked.
    SpaceBook::Promise promise(platform::volume_of(folder), length);
    // Every way out removes the part file unless it was renamed: a cut
    // upload leaves nothing behind. Declared before the file, so the file
    // is closed first: Windows removes no file that is still open.
    struct PartCleanup {
        const fs::path& path;
        bool keep = false;
        ~PartCleanup() {
            std::error_code ignored;
            if (!keep) fs::remove(path, ignored);
        }
    } cleanup{part};
    platform::PartFile out;
    if (const auto ec = out.create(part)) {
        cleanup.keep = true;  // not ours: the name was taken
        return Receipt::failed(write_error_text(ec));
    }

    if (Receipt receipt = receive(out, folder, length, received, promise, progress); !receipt.ok()) return receipt;
    // Closing can still report a failed write, so it has to succeed before the file gets its final
    // name.
    if (const auto ec = out.close()) return Receipt::failed(write_error_text(ec));
    // receive() reports no error when the phone stops early; this comparison is what catches a cut
    // upload.
    if (received < length) return Receipt::failed("只收到 " + std::to_string(received) + " / " + std::to_string(length));
    if (const auto ec = rename_into_place(share_.lock, folder, name, part, final_path)) return Receipt::failed(write_error_text(ec));
    // If the rename failed, the return above left keep false and the part file is removed. From
    // here on the part's path is no longer this upload's to delete.
    cleanup.keep = true;
    return {};
}

// Success here means only that nothing failed on the disk: received may still be less than length,
// and the caller must compare them. An upload of zero bytes skips the loop and succeeds.
Handler::Receipt Handler::receive(platform::PartFile& out, const fs::path& folder, std::uint64_t length,
                                   std::uint64_t& received, SpaceBook::Promise& promise,
                                   std::atomic<std::uint64_t>& progress) {
    std::vector<char> block(static_cast<std::size_t>(std::min<std::uint64_t>(CHUNK, length)));
    while (received < length) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(CHUNK, length - received));
        const std::size_t got = wire_.read_body(block.data(), want);
        if (got > 0) {
            // Asked again for each block, since other programs may have filled the disk since the
            // first check. If the free space cannot be told, the write goes ahead.
            if (const auto free = share_.free_space(folder); free && *free < FREE_SPACE_RESERVE + got)
                return {{}, free};
            if (const auto ec = out.write(block.data(), got)) return Receipt::failed(write_error_text(ec));
            // Counted only once written. The promise shrinks by the same amount, because these
            // bytes now show up as less free space and would otherwise be counted twice.
            received += got;
            progress.fetch_add(got, std::memory_order_relaxed);
            promise.settle(got);
        }
        // Tested after the write, so the last bytes that did arrive are still stored and counted.
        if (got < want) break;  // the phone stopped sending
    }
    return {};
}

}  // namespace zv_core::detail
