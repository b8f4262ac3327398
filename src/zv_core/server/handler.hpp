#pragma once
// Answers one request of a share's HTTP interface. Knows nothing of sockets
// or parsers: it sees the request and a Wire to the phone.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "zv_core/server/browser_guard.hpp"
#include "zv_core/server/http_util.hpp"
#include "zv_core/server/space_book.hpp"
#include "zv_core/server/transfer_book.hpp"

namespace zv_core {
class ShareState;

namespace platform {
class SourceFile;
class PartFile;
struct OpenedFile;
}
namespace zip {
struct Contents;
}
}  // namespace zv_core

namespace zv_core::detail {

namespace fs = std::filesystem;

// Resumable uploads begin with a POST here and are then reached under
// UPLOADS_PATH "/" followed by their id.
inline constexpr std::string_view UPLOADS_PATH = "/api/uploads";
bool is_upload_path(std::string_view path);
// The id part of such a path.
inline std::string_view upload_id(std::string_view path) { return path.substr(UPLOADS_PATH.size() + 1); }

// The long side, in pixels, of the pictures of the pool's photos: the
// listing's thumbnails, and the previews of photos a phone's browser cannot
// show itself (HEIC).
inline constexpr int THUMB_SIDE = 256;
inline constexpr int PREVIEW_SIDE = 2048;

using Headers = std::vector<std::pair<std::string, std::string>>;

// The pool as the phone sees it: its last component, or the whole path for
// a drive root.
std::string pool_label(const fs::path& pool);

struct Request {
    std::string method;  // "GET", "HEAD", "PUT", "POST", "PATCH" or "DELETE"
    std::string target;
    std::string peer_ip;
    int port = 0;        // the share's port the request arrived on
    Headers headers;     // names as sent
    std::optional<std::uint64_t> content_length;
    bool transfer_encoding = false;
    bool expect_continue = false;

    // The first header of that name (names compare without case).
    std::optional<std::string> header(std::string_view name) const;
    bool is_head() const { return method == "HEAD"; }
};

// The handler's view of the connection.
class Wire {
public:
    virtual ~Wire() = default;
    // Reads up to n body bytes, blocking until n arrive or the phone stops
    // sending; gives how many arrived.
    virtual std::size_t read_body(char* out, std::size_t n) = 0;
    // Sends a response head and the body that follows it, without first
    // copying them into one block.
    virtual bool write(std::string_view head, std::string_view body = {}) = 0;
    // Sends the response head, then `count` bytes of the file from `first`
    // (fewer when the file ends sooner), adding those sent to `progress` as
    // they go. False when sending failed.
    virtual bool send_file(std::string_view head, platform::SourceFile& file, std::uint64_t first,
                           std::uint64_t count, std::atomic<std::uint64_t>& progress) = 0;

    // Something another thread may call to cut this connection while its
    // request is handled; only until the handler returns.
    virtual std::function<void()> cutter() const = 0;

    void close_after() { close_ = true; }
    bool will_close() const { return close_; }
    // Set once a request showed the valid key or cookie, `token`: such a
    // connection may then stay idle between requests, is never cut to make
    // room, and is cut when the pass code changes.
    virtual void mark_authorised(const std::string& token) { authorised_ = !token.empty(); }
    bool authorised() const { return authorised_; }

private:
    bool close_ = false;
    bool authorised_ = false;
};

class Handler {
public:
    Handler(ShareState& share, Wire& wire, const Request& request);
    void handle();

private:
    void on_get();
    void on_put();
    void on_post();
    // PUT, POST, PATCH and DELETE: the access check comes first, then the
    // path; a path that is not served closes the connection. Gives the
    // path and query on success.
    std::optional<Target> body_route(bool (*served)(std::string_view path));

    void send(int status, std::string_view body = {}, std::string_view type = kHtml, const Headers& extra = {});
    void send_json(int status, const nlohmann::ordered_json& record, const Headers& extra = {});
    void deny();
    // Checks the cookie; marks the connection authorised when it matches.
    bool authed();
    // This share's own access cookie: browsers keep cookies per host, not
    // per port, so each share on the PC needs a name of its own.
    std::string cookie_name() const;
    RequestSite site() const;
    const std::string& client() const { return request_.peer_ip; }
    std::string head_of(int status, const Headers& fields) const;

    void send_listing(const std::string& dir);
    void delete_file(const std::string& rel);
    // A short text from the phone (handler_text.cpp).
    void receive_text();
    // The pool's file at `rel` as /f/ reaches it, opened to be read; null
    // after answering 404 (`missing`) when it is not there or 500 when it
    // cannot be opened.
    std::unique_ptr<platform::OpenedFile> open_visible_file(const std::string& rel, std::string_view missing);
    void download(const std::string& rel, bool attachment);
    // A picture of a photo in the pool, at most `long_side` pixels on its
    // long side (handler_thumbs.cpp).
    void send_picture(const std::string& rel, int long_side);
    // Archives of folders and of chosen entries (handler_zip.cpp).
    void zip_folder(const std::string& dir);
    void zip_chosen();
    void send_zip(const fs::path& pool, const std::string& folder, zip::Contents contents, const std::string& name);
    void upload(const std::string& dir, const std::string& name);
    // Lists a transfer of this request on the share while it runs.
    TransferBook::Entry transfer(std::string name, bool upload, std::uint64_t total, std::uint64_t first);

    // How receiving a body into a part file ended.
    struct Receipt {
        std::string error;                         // a failed write, or empty
        std::optional<std::uint64_t> space_left;   // stopped to keep the reserve free: the free space
        bool ok() const { return error.empty() && !space_left; }
        static Receipt failed(std::string error) { return {std::move(error), std::nullopt}; }
    };
    // Receives the body into a part file in `folder` and gives it its
    // final name (`final_path`).
    Receipt store(const fs::path& folder, const std::string& name, std::uint64_t length, fs::path& final_path,
                   std::uint64_t& received, std::atomic<std::uint64_t>& progress);
    // Appends up to `length` body bytes to `out`, counting them in
    // `received` and `progress` and taking them off the upload's `promise`. Before each
    // block it makes sure the block leaves the reserve free on the folder's
    // volume; whatever else fills the disk meanwhile stops the upload there.
    Receipt receive(platform::PartFile& out, const fs::path& folder, std::uint64_t length, std::uint64_t& received,
                     SpaceBook::Promise& promise, std::atomic<std::uint64_t>& progress);
    // The free space to report when `length` more bytes in `folder` would
    // leave less than the reserve, counting what the uploads under way
    // there still have to write; no value when they fit or the free space
    // cannot be read.
    std::optional<std::uint64_t> short_of_space(const fs::path& folder, std::uint64_t length);
    void no_space(std::uint64_t free, const Headers& extra = {});
    // The event and answer of an upload that failed after its checks.
    void upload_failed(const std::string& name, const Receipt& receipt, const Headers& extra = {});

    // Resumable uploads (handler_resumable.cpp).
    void begin_upload();
    void upload_offset(std::string_view id);
    void append_upload(std::string_view id);
    // How an append answers once its bytes are in: a PATCH with 204 while
    // more is to come and 200 when complete; a POST that brought the first
    // bytes with 201 either way, `lead` saying where the upload lives.
    struct AppendAnswers {
        Headers lead;
        int more;
        int complete;
    };
    // Appends the body at `offset` to the upload `id` and, once it is
    // complete, names its file.
    void append_body(const std::string& id, std::uint64_t offset, const AppendAnswers& answers);
    void cancel_upload(std::string_view id);
    // Answers 412 and gives false when the request does not speak the
    // resumable protocol's version.
    bool resumable_version();

    static constexpr std::string_view kHtml = "text/html; charset=utf-8";

    ShareState& share_;
    Wire& wire_;
    const Request& request_;
    // Read once: the key check, the cookie check and the cookie handed out
    // all see the same pass code even when it changes meanwhile.
    const std::string token_;
};

}  // namespace zv_core::detail
