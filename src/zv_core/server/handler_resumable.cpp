// Resumable uploads, in the shape of tus 1.0 (core, creation with and
// without the first bytes, and termination for cancelling): a POST begins
// an upload under an id the page chose, HEAD tells how many bytes the part
// file holds, PATCH appends from exactly that offset, DELETE gives the
// upload up. The part file is named like any other upload's and only a
// complete one is renamed into place, never overwriting. Plain PUT uploads
// stay as they are.
#include <algorithm>
#include <utility>

#include "zv_core/pool/pool.hpp"
#include "zv_core/server/file_io.hpp"
#include "zv_core/server/handler.hpp"
#include "zv_core/server/part_files.hpp"
#include "zv_core/server/resumable_text.hpp"
#include "zv_core/server/share_state.hpp"
#include "zv_core/server/write_errors.hpp"
#include "zv_core/server/upload_folder.hpp"
#include "zv_core/text/text.hpp"

namespace zv_core::detail {

namespace {

constexpr std::string_view kVersion = "1.0.0";
constexpr std::string_view kExtensions = "creation,creation-with-upload,termination";
constexpr std::string_view kChunkType = "application/offset+octet-stream";
// A stored name goes out in a header as UTF-8 percent-encoded, the page
// decoding it with decodeURIComponent.
constexpr std::string_view kNameKeeps = "-_.~";

// The answers that began, appended to or ended an upload name the
// extensions this server speaks.
bool advertises(int status) {
    return status == 201 || status == 204;
}

// The protocol's headers of an answer: `lead` first (where an upload
// begun by this request lives), then the bytes it holds when known, the
// version, and the extensions where `advertise`.
Headers tus_headers(const Headers& lead, std::optional<std::uint64_t> offset, bool advertise = false) {
    Headers fields = lead;
    if (offset) fields.emplace_back("Upload-Offset", std::to_string(*offset));
    fields.emplace_back("Tus-Resumable", std::string(kVersion));
    if (advertise) fields.emplace_back("Tus-Extension", std::string(kExtensions));
    return fields;
}

std::string meta(const std::map<std::string, std::string>& pairs, const std::string& key) {
    const auto it = pairs.find(key);
    return it == pairs.end() ? std::string() : it->second;
}

}  // namespace

bool is_upload_path(std::string_view path) {
    return path.size() > UPLOADS_PATH.size() + 1 && path.starts_with(UPLOADS_PATH) &&
           path[UPLOADS_PATH.size()] == '/' && valid_upload_id(upload_id(path));
}

bool Handler::resumable_version() {
    if (request_.header("Tus-Resumable") == kVersion) return true;
    wire_.close_after();
    send(412, {}, kHtml, {{"Tus-Resumable", std::string(kVersion)}, {"Tus-Version", std::string(kVersion)}});
    return false;
}

void Handler::begin_upload() {
    // Only a body of the protocol's own type can hold the first bytes;
    // any other body is not taken, and left unread it must not be read as
    // the next request.
    if (request_.transfer_encoding || request_.content_length.value_or(0) > 0) wire_.close_after();
    const bool first_bytes = !request_.transfer_encoding && request_.content_length &&
                             request_.header("Content-Type") == kChunkType;
    if (!resumable_version()) return;
    const Headers version = tus_headers({}, std::nullopt);
    const auto length = parse_upload_number(request_.header("Upload-Length").value_or(""));
    if (!length) {
        send_json(400, {{"error", "瀏覽器沒有告訴檔案大小"}}, version);
        return;
    }
    const auto pairs = parse_upload_metadata(request_.header("Upload-Metadata").value_or(""));
    const std::string id = pairs ? meta(*pairs, "id") : std::string();
    const std::string cleaned = pairs ? clean_name(meta(*pairs, "name")) : std::string();
    if (!valid_upload_id(id) || cleaned.empty()) {
        send_json(400, {{"error", "檔名或資料夾不對"}}, version);
        return;
    }
    // A file of a picked folder names its own folder below `dir`, made
    // here when missing.
    const UploadFolder made = make_upload_folder(share_.pool(), meta(*pairs, "dir"), meta(*pairs, "path"));
    switch (made.outcome) {
    case UploadFolder::Outcome::refused:
        send_json(400, {{"error", "檔名或資料夾不對"}}, version);
        return;
    case UploadFolder::Outcome::taken:
        send_json(409, {{"error", "資料夾裡已經有同名的檔案「" + made.name + "」，沒有上傳"}}, version);
        return;
    case UploadFolder::Outcome::failed:
        send_json(500, {{"error", "上傳沒有完成：" + write_error_text(made.error)}}, version);
        return;
    case UploadFolder::Outcome::ready:
        break;
    }
    const fs::path& folder = made.folder;

    const double now = share_.now();
    share_.resumables.sweep(token_, now);
    const ResumableUpload upload{token_,  folder,   cleaned, folder / utf8_path(kept_part_name(cleaned, token_, id)),
                                 *length, client(), platform::volume_of(folder)};
    // A part file of this name that this run does not know was left by an
    // earlier run of the program (quit, or the PC restarted) under the same
    // pass code and id: the upload goes on from the bytes it holds. Only
    // our own plain file counts, never a link or what someone else put
    // there.
    const bool known = share_.resumables.find(id, token_).has_value();
    const auto held = known ? std::nullopt : platform::own_part_size(upload.part);
    const bool adopt = held && *held <= *length;
    // An upload already under way has its room counted.
    if (const auto free = known ? std::nullopt : short_of_space(folder, *length - (adopt ? *held : 0))) {
        no_space(*free, version);
        return;
    }
    remove_stale_parts(folder);
    ResumableState state;
    const auto begun = share_.resumables.begin(id, upload, adopt ? *held : 0, now, state);
    if (begun == ResumableStore::Begin::taken) {
        send_json(409, {{"error", "這個上傳編號已經有別的檔案在用"}}, version);
        return;
    }
    if (begun == ResumableStore::Begin::too_many) {
        send_json(429, {{"error", "電腦這邊還沒傳完的檔案太多了，請先讓其他檔案傳完或取消"}}, version);
        return;
    }
    if (begun == ResumableStore::Begin::fresh && !adopt) {
        // Whatever else has the name cannot be gone on with.
        std::error_code ec;
        fs::remove(upload.part, ec);
        platform::PartFile part;
        ec = part.create(upload.part);
        if (!ec) ec = part.close();
        if (ec) {
            share_.resumables.forget(id);
            std::error_code ignored;
            fs::remove(upload.part, ignored);
            send_json(500, {{"error", "上傳沒有完成：" + write_error_text(ec)}}, version);
            return;
        }
    }
    const Headers location{{"Location", std::string(UPLOADS_PATH) + "/" + id}};
    // The first bytes are taken only by an upload that holds none yet: one
    // that does (begun again, or taken up from an earlier run) tells its
    // offset, and the page sends the rest from there.
    if (first_bytes && state.offset == 0) {
        append_body(id, 0, {location, 201, 201});
        return;
    }
    send(201, {}, kHtml, tus_headers(location, state.offset, advertises(201)));
}

void Handler::upload_offset(std::string_view id) {
    if (!resumable_version()) return;
    const Headers version{{"Tus-Resumable", std::string(kVersion)}};
    share_.resumables.sweep(token_, share_.now());
    const auto state = share_.resumables.find(std::string(id), token_);
    if (!state) {
        if (const auto stored = share_.resumables.stored(std::string(id), token_)) {
            send(200, {}, kHtml,
                  {{"Upload-Offset", std::to_string(stored->length)},
                   {"Upload-Length", std::to_string(stored->length)},
                   {"Upload-Stored-Name", percent_encode(stored->name, kNameKeeps)},
                   {"Upload-Renamed", stored->renamed ? "1" : "0"},
                   {"Tus-Resumable", std::string(kVersion)}});
            return;
        }
        send(404, {}, kHtml, version);
        return;
    }
    send(200, {}, kHtml,
          {{"Upload-Offset", std::to_string(state->offset)},
           {"Upload-Length", std::to_string(state->upload->length)},
           {"Tus-Resumable", std::string(kVersion)}});
}

void Handler::append_upload(std::string_view id) {
    // As with every upload, the answer ends the connection: a refusal never
    // reads the body.
    wire_.close_after();
    if (!resumable_version()) return;
    const Headers version = tus_headers({}, std::nullopt);
    if (request_.transfer_encoding) {
        send_json(411, {{"error", "瀏覽器沒有告訴檔案大小，請換一個瀏覽器試試"}}, version);
        return;
    }
    if (!request_.content_length) {
        send_json(411, {{"error", "瀏覽器沒有告訴檔案大小"}}, version);
        return;
    }
    if (request_.header("Content-Type") != kChunkType) {
        send_json(415, {{"error", "瀏覽器送來的資料格式不對"}}, version);
        return;
    }
    const auto offset = parse_upload_number(request_.header("Upload-Offset").value_or(""));
    if (!offset) {
        send_json(400, {{"error", "瀏覽器沒有告訴從哪裡接著傳"}}, version);
        return;
    }
    append_body(std::string(id), *offset, {{}, 204, 200});
}

void Handler::append_body(const std::string& id, std::uint64_t offset, const AppendAnswers& answers) {
    const Headers version = tus_headers(answers.lead, std::nullopt);
    ResumableState state;
    switch (share_.resumables.claim(id, token_, wire_.cutter(), state)) {
    case ResumableStore::Claim::missing:
        send_json(404, {{"error", "找不到這個上傳（可能已經過期），請重新上傳"}}, version);
        return;
    case ResumableStore::Claim::busy:
        // The older connection is being cut; the page asks again shortly.
        send_json(423, {{"error", "這個檔案正在另一個連線上傳"}}, version);
        return;
    case ResumableStore::Claim::ok:
        break;
    }
    const ResumableUpload& upload = *state.upload;
    // Whatever way out, the claim ends with the bytes that are in the file,
    // unless the upload was completed; and it ends before the answer goes
    // out, so the phone's next request finds the upload free.
    struct Release {
        Handler& handler;
        const std::string& id;
        const ResumableUpload& upload;
        std::uint64_t written;
        bool ended = false;
        void end() {
            ShareState& share = handler.share_;
            if (std::exchange(ended, true) || share.resumables.release(id, written, share.now(), share.token())) return;
            std::error_code ignored;
            fs::remove(upload.part, ignored);
        }
        ~Release() { end(); }
    } release{*this, id, upload, state.offset};

    if (offset != state.offset) {
        release.end();
        send_json(409, {{"error", "從哪裡接著傳對不上"}}, tus_headers(answers.lead, state.offset));
        return;
    }
    if (*request_.content_length > upload.length - state.offset) {
        release.end();
        send_json(413, {{"error", "送來的資料比檔案還長"}}, version);
        return;
    }

    Receipt receipt;
    std::uint64_t received = 0;
    platform::PartFile out;
    if (const auto ec = out.open_at(upload.part, state.offset)) {
        // No longer our own part file: the upload begins again from nothing.
        release.ended = true;
        share_.resumables.forget(id);
        receipt.error = write_error_text(ec);
    } else {
        auto listed = transfer(upload.name, true, upload.length, state.offset);
        receipt = receive(out, upload.folder, *request_.content_length, received, *state.promise, listed.done());
        if (const auto ec = out.close(); ec && receipt.ok()) receipt.error = write_error_text(ec);
        // Bytes count once they are in the file, so a write that failed
        // halfway is sent again; those before a stop for space are kept.
        if (receipt.error.empty()) release.written = state.offset + received;
    }
    if (!receipt.ok()) {
        release.end();
        upload_failed(upload.name, receipt, tus_headers(answers.lead, release.written));
        return;
    }
    // A cut connection: the bytes so far wait for the rest.
    if (received < *request_.content_length) return;
    if (release.written < upload.length) {
        release.end();
        send(answers.more, {}, kHtml, tus_headers(answers.lead, release.written, advertises(answers.more)));
        return;
    }
    // Cancelled while the last bytes arrived: the part file goes, nothing
    // is named.
    if (!share_.resumables.find(id, token_)) {
        release.end();
        send(404, {}, kHtml, version);
        return;
    }
    fs::path final_path;
    if (const auto ec = rename_into_place(share_.lock, upload.folder, upload.name, upload.part, final_path)) {
        release.end();
        share_.event(ErrorEvent{client(), "上傳「" + upload.name + "」沒有完成：" + write_error_text(ec)});
        send_json(500, {{"error", "上傳沒有完成：" + write_error_text(ec)}}, version);
        return;
    }
    release.ended = true;
    const std::string stored = path_utf8(final_path.filename());
    const bool renamed = stored != upload.name;
    share_.resumables.complete(id, {stored, renamed, upload.length}, share_.now());
    share_.event(UploadEvent{client(), stored, upload.length, renamed});
    send_json(answers.complete, {{"ok", true}, {"name", stored}, {"renamed", renamed}},
              tus_headers(answers.lead, upload.length, advertises(answers.complete)));
}

void Handler::cancel_upload(std::string_view id) {
    if (request_.content_length.value_or(0) > 0 || request_.transfer_encoding) wire_.close_after();
    if (!resumable_version()) return;
    const int status = share_.resumables.cancel(std::string(id), token_) ? 204 : 404;
    send(status, {}, kHtml, tus_headers({}, std::nullopt, advertises(status)));
}

}  // namespace zv_core::detail
