#pragma once
// Uploads that a cut connection does not end: each keeps its part file and
// the count of bytes already in it, under an id the page chose, so the page
// can send the rest later. One store per share; an upload belongs to the
// pass code it was begun under and is never found under another.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "zv_core/server/space_book.hpp"

namespace zv_core::detail {

namespace fs = std::filesystem;

class LivePart;

struct ResumableUpload {
    std::string token;   // the pass code it was begun under
    fs::path folder;
    std::string name;    // cleaned
    fs::path part;
    std::uint64_t length = 0;
    std::string ip;      // who began it
    std::optional<std::string> volume;  // of the folder
};

struct ResumableState {
    std::shared_ptr<const ResumableUpload> upload;
    std::uint64_t offset = 0;  // bytes safely in the part file
    // What it still has to write, counted against every new upload's room.
    std::shared_ptr<SpaceBook::Promise> promise;
};

// An upload completed under an id: what its phone is told when it asks
// again because the answer got lost.
struct StoredUpload {
    std::string name;    // as stored
    bool renamed = false;
    std::uint64_t length = 0;
};

// Uploads one share keeps open at once, and one client address in it: each
// keeps a part file and makes the next one's beginning look through its
// folder, so someone who begins uploads and never sends them must not be
// able to pile them up.
inline constexpr std::size_t MAX_OPEN_UPLOADS = 400;
inline constexpr std::size_t MAX_OPEN_UPLOADS_PER_ADDRESS = 100;
// Completed uploads remembered at once; the oldest makes room.
inline constexpr std::size_t MAX_COMPLETED_UPLOADS = 10000;

class ResumableStore {
public:
    ResumableStore();
    ~ResumableStore();
    ResumableStore(const ResumableStore&) = delete;
    ResumableStore& operator=(const ResumableStore&) = delete;

    enum class Begin { fresh, again, taken, too_many };
    // Registers an upload under `id`, its part file already holding `kept`
    // bytes. Asking again with the same pass code, folder, name and length
    // (the page's answer got lost) finds the one already there; any other
    // use of a known id is refused, and so is a new one beyond the caps.
    Begin begin(const std::string& id, const ResumableUpload& upload, std::uint64_t kept, double now,
                ResumableState& state);
    // The upload and its offset, when it exists under this pass code.
    std::optional<ResumableState> find(const std::string& id, const std::string& token) const;

    enum class Claim { ok, missing, busy };
    // Reserves the upload for one connection that appends to it; a second
    // one at the same time is refused rather than let two writers
    // interleave. The refusal also cuts the connection holding the claim
    // (`cut`, given with it): a phone only asks again when its own
    // connection died, which the PC may not notice for minutes, and it
    // finds the upload free as soon as the old connection let go.
    Claim claim(const std::string& id, const std::string& token, std::function<void()> cut, ResumableState& state);
    // Ends a claim with the new offset. Gives false when the upload was
    // cancelled meanwhile, or when the share's pass code is no longer
    // `token`'s: the part file is then the caller's to remove.
    bool release(const std::string& id, std::uint64_t offset, double now, const std::string& token);
    // Forgets an upload whose part file was lost, without touching it.
    void forget(const std::string& id);
    // Forgets a completed upload as an open one and keeps what it was
    // stored as, under its id and pass code, for `RESUMABLE_KEEP`: a phone
    // whose answer got lost asks again and learns it, instead of sending
    // the whole file a second time.
    void complete(const std::string& id, StoredUpload stored, double now);
    std::optional<StoredUpload> stored(const std::string& id, const std::string& token) const;
    // Forgets the upload and removes its part file at once, or, while a
    // connection still appends to it, cuts that connection and leaves the
    // removal to it. False when there is no such upload under this pass
    // code.
    bool cancel(const std::string& id, const std::string& token);
    // Forgets the uploads untouched for `RESUMABLE_KEEP` and those begun
    // under another pass code, removing their part files.
    void sweep(const std::string& token, double now);

private:
    struct Entry;
    struct Completed {
        std::string token;
        StoredUpload stored;
        double at = 0;
    };
    mutable std::mutex mutex_;
    std::map<std::string, Entry> entries_;
    std::map<std::string, Completed> completed_;
};

}  // namespace zv_core::detail
