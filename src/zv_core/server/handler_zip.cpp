// Many files down as one ZIP archive, written while it is sent. Nothing is
// compressed, so the archive's length follows from the files' sizes before
// the first byte goes out: the phone's browser gets an exact
// Content-Length and shows real progress, and each file's data still goes
// out from the file to the socket as a single download's does.
#include <algorithm>
#include <vector>

#include "zv_core/pool/pool.hpp"
#include "zv_core/server/crc32.hpp"
#include "zv_core/server/file_io.hpp"
#include "zv_core/server/handler.hpp"
#include "zv_core/server/http_util.hpp"
#include "zv_core/server/limits.hpp"
#include "zv_core/server/share_state.hpp"
#include "zv_core/server/zip_contents.hpp"
#include "zv_core/server/zip_layout.hpp"
#include "zv_core/text/text.hpp"
#include "zv_page/pages.hpp"

namespace zv_core::detail {

namespace {

// A form names a folder and the entries chosen in it: a megabyte is tens
// of thousands of names.
constexpr std::uint64_t kFormLimit = 1048576;
// The headers of many small entries, and the central directory, go out in
// writes of about this size rather than a few dozen bytes each.
constexpr std::size_t kGathered = 65536;

std::string last_name(const std::string& folder) {
    return folder.substr(folder.rfind('/') + 1);
}

bool is_form(const std::optional<std::string>& type) {
    if (!type) return false;
    std::string_view media = std::string_view(*type).substr(0, type->find(';'));
    while (!media.empty() && (media.back() == ' ' || media.back() == '\t')) media.remove_suffix(1);
    while (!media.empty() && (media.front() == ' ' || media.front() == '\t')) media.remove_prefix(1);
    return ascii_iequals(media, "application/x-www-form-urlencoded");
}

// Sends an archive whose every header and size was fixed from the files'
// status before anything went out.
class ArchiveSender {
public:
    ArchiveSender(Wire& wire, const zip::Layout& layout, const fs::path& pool, const std::string& folder,
                  std::atomic<std::uint64_t>& progress, std::string head)
        : wire_(wire),
          layout_(layout),
          pool_(pool),
          folder_(folder),
          progress_(progress),
          gathered_(std::move(head)),
          unsent_head_(gathered_.size()) {}

    // False when the archive could not be sent whole; the connection is
    // then closed.
    bool send() {
        std::vector<std::uint32_t> crcs(layout_.count());
        for (std::size_t i = 0; i < layout_.count(); ++i) {
            gathered_ += layout_.local_header(i);
            if (!layout_.item(i).folder()) {
                const auto crc = send_data(layout_.item(i));
                if (!crc) return cut();
                crcs[i] = *crc;
            }
            gathered_ += layout_.descriptor(i, crcs[i]);
            if (gathered_.size() >= kGathered && !flush()) return false;
        }
        for (std::size_t i = 0; i < layout_.count(); ++i) {
            gathered_ += layout_.central_header(i, crcs[i]);
            if (gathered_.size() >= kGathered && !flush()) return false;
        }
        gathered_ += layout_.end_records();
        return flush();
    }

private:
    // The Content-Length and every offset in the archive were promised
    // from the sizes found before the first byte. A file that is gone, or
    // different now, would make the rest of the archive a lie; only
    // closing before its end tells the phone that the answer is broken,
    // and its browser then fails the download instead of keeping a wrong
    // archive.
    bool cut() {
        wire_.close_after();
        return false;
    }

    bool flush() {
        if (!wire_.write(gathered_)) return false;
        sent_gathered();
        return true;
    }

    void sent_gathered() {
        progress_.fetch_add(gathered_.size() - unsent_head_, std::memory_order_relaxed);
        unsent_head_ = 0;
        gathered_.clear();
    }

    // Sends one file's data, block by block: each block is read for its
    // CRC and then sent from the file, which the read has just brought
    // into the system's cache. Gives the CRC, or nothing when the file
    // cannot be sent as planned.
    std::optional<std::uint32_t> send_data(const zip::Item& item) {
        // Looked up again: the pool may have changed since it was walked,
        // and a path that now leads out of it or to something hidden is
        // as gone as a deleted file.
        const auto full = resolve_visible(pool_, zip::path_in(folder_, item.name));
        if (!full) return std::nullopt;
        platform::SourceFile file(*full);
        const auto before = file.is_open() ? file.stamp() : std::nullopt;
        if (!before || before->size != item.size) return std::nullopt;
        Crc32 crc;
        for (std::uint64_t at = 0; at < item.size;) {
            const auto step = static_cast<std::size_t>(std::min<std::uint64_t>(CHUNK, item.size - at));
            if (block_.size() < step) block_.resize(step);
            std::size_t got = 0;
            if (file.read(at, block_.data(), step, got) || got < step) return std::nullopt;
            crc.update(block_.data(), step);
            if (!wire_.send_file(gathered_, file, at, step, progress_)) return std::nullopt;
            sent_gathered();
            at += step;
        }
        // Bytes written meanwhile could differ from those the CRC was
        // taken of; a file written to while it was sent changed its time
        // or size.
        const auto after = file.stamp();
        if (!after || after->size != before->size || after->mtime_ns != before->mtime_ns) return std::nullopt;
        return crc.value();
    }

    Wire& wire_;
    const zip::Layout& layout_;
    const fs::path& pool_;
    const std::string& folder_;
    std::atomic<std::uint64_t>& progress_;
    std::string gathered_;     // bytes waiting to go out with the next write
    std::size_t unsent_head_;  // of those, the response head: not part of the archive
    std::vector<char> block_;  // one block of a file, at most CHUNK
};

}  // namespace

void Handler::zip_folder(const std::string& dir) {
    const fs::path pool = share_.pool();
    const std::string folder = zip::folder_path(dir);
    send_zip(pool, folder, zip::folder_contents(pool, folder),
             (folder.empty() ? pool_label(pool) : last_name(folder)) + ".zip");
}

void Handler::zip_chosen() {
    if (request_.transfer_encoding) {
        wire_.close_after();
        send(411, "瀏覽器沒有告訴資料大小");
        return;
    }
    const std::uint64_t length = request_.content_length.value_or(0);
    if (length > kFormLimit) {
        wire_.close_after();  // the body stays unread
        send(413, "選的項目太多了");
        return;
    }
    std::string body(static_cast<std::size_t>(length), '\0');
    if (wire_.read_body(body.data(), body.size()) < body.size()) {
        wire_.close_after();
        send(400, "選的項目沒有送完整");
        return;
    }

    std::optional<std::string> dir;
    bool dir_twice = false;
    std::vector<std::string> names;
    for (auto& [key, value] : form_pairs(body)) {
        if (key == "dir") {
            dir_twice |= dir.has_value();
            dir = std::move(value);
        } else if (key == "name" && std::find(names.begin(), names.end(), value) == names.end()) {
            names.push_back(std::move(value));
        }
    }
    if (!is_form(request_.header("Content-Type")) || !dir || dir_twice) {
        send(400, "選的項目不對");
        return;
    }

    const fs::path pool = share_.pool();
    const std::string folder = zip::folder_path(*dir);
    const std::string name = names.size() == 1 ? names.front() : folder.empty() ? pool_label(pool) : last_name(folder);
    send_zip(pool, folder, zip::chosen_contents(pool, folder, names), name + ".zip");
}

void Handler::send_zip(const fs::path& pool, const std::string& folder, zip::Contents contents,
                       const std::string& name) {
    if (contents.missing) {
        send(404, zv_page::MISSING);
        return;
    }
    if (contents.unreadable) {
        send(500, "讀不到資料夾：" + contents.unreadable.message());
        return;
    }
    const zip::Layout layout(std::move(contents.items));
    const std::uint64_t size = layout.total_size();
    std::string head = head_of(200, {{"Content-Type", "application/zip"},
                                     {"Content-Length", std::to_string(size)},
                                     {"Content-Disposition", content_disposition(name, true)},
                                     {"Cache-Control", "no-store"},
                                     {"X-Content-Type-Options", "nosniff"}});
    if (request_.is_head()) {
        wire_.write(head);
        return;
    }
    auto listed = transfer(name, false, size, 0);
    if (ArchiveSender(wire_, layout, pool, folder, listed.done(), std::move(head)).send())
        share_.event(DownloadEvent{client(), name, size});
}

}  // namespace zv_core::detail
