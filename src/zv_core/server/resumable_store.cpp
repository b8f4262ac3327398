/*
 * Keeps a share's open and completed resumable uploads in two maps behind one mutex. An upload
 * enters through begin, is taken for writing by claim and handed back by release with its new
 * offset, and that pair can repeat until complete, forget, cancel or sweep drops the entry. While
 * a claim is held, the recorded offset stays at its last released value. Callers receive shared
 * pointers to the upload and its promise, so both can outlive the entry.
 */
#include "zv_core/server/resumable_store.hpp"

#include <algorithm>

#include "zv_core/server/part_files.hpp"

namespace zv_core::detail {

namespace {

void remove_part(const fs::path& part) {
    std::error_code ignored;
    fs::remove(part, ignored);
}

// The client address is not compared, so a phone that returns from another address still finds its
// upload.
bool same_upload(const ResumableUpload& a, const ResumableUpload& b) {
    return a.token == b.token && a.folder == b.folder && a.name == b.name && a.length == b.length;
}

}  // namespace

struct ResumableStore::Entry {
    std::shared_ptr<const ResumableUpload> upload;
    std::shared_ptr<SpaceBook::Promise> promise;
    // Keeps the part file out of the clean-up of abandoned ones.
    std::unique_ptr<LivePart> live;
    std::uint64_t offset = 0;
    double touched = 0;
    bool busy = false;
    // Cuts the connection that holds the claim. Called only under the
    // store's lock while the claim is held, so that connection's socket is
    // still open: it lets go of the claim before it closes.
    std::function<void()> cut;
};

// Defined here because the maps destroy an Entry, and with it a LivePart, and the header only
// declares both types.
ResumableStore::ResumableStore() = default;

ResumableStore::~ResumableStore() = default;

ResumableStore::Begin ResumableStore::begin(const std::string& id, const ResumableUpload& upload,
                                            std::uint64_t kept, double now, ResumableState& state) {
    std::lock_guard guard(mutex_);
    if (const auto it = entries_.find(id); it != entries_.end()) {
        if (!same_upload(*it->second.upload, upload)) return Begin::taken;
        it->second.touched = now;
        // For a known id the recorded offset counts and `kept` is ignored.
        state = {it->second.upload, it->second.offset, it->second.promise};
        return Begin::again;
    }
    const auto from_address = std::count_if(entries_.begin(), entries_.end(),
                                            [&](const auto& e) { return e.second.upload->ip == upload.ip; });
    // Claimed entries count too: with 400 open, or 100 from this address, the next new id is
    // refused.
    if (entries_.size() >= MAX_OPEN_UPLOADS || static_cast<std::size_t>(from_address) >= MAX_OPEN_UPLOADS_PER_ADDRESS)
        return Begin::too_many;
    Entry entry;
    entry.upload = std::make_shared<const ResumableUpload>(upload);
    // `kept` must not exceed the length, or the unsigned difference wraps. A length of 1000 with
    // 300 kept promises 700.
    entry.promise = std::make_shared<SpaceBook::Promise>(upload.volume, upload.length - kept);
    entry.live = std::make_unique<LivePart>(upload.part);
    entry.offset = kept;
    entry.touched = now;
    // Filled before the move below, which leaves the entry's pointers null.
    state = {entry.upload, kept, entry.promise};
    entries_.emplace(id, std::move(entry));
    return Begin::fresh;
}

std::optional<ResumableState> ResumableStore::find(const std::string& id, const std::string& token) const {
    std::lock_guard guard(mutex_);
    const auto it = entries_.find(id);
    if (it == entries_.end() || it->second.upload->token != token) return std::nullopt;
    return ResumableState{it->second.upload, it->second.offset, it->second.promise};
}

ResumableStore::Claim ResumableStore::claim(const std::string& id, const std::string& token,
                                            std::function<void()> cut, ResumableState& state) {
    std::lock_guard guard(mutex_);
    const auto it = entries_.find(id);
    if (it == entries_.end() || it->second.upload->token != token) return Claim::missing;
    // The claim stays with its holder after the cut, since release clears `busy`, not this call.
    // The mutex is held here, so `cut` must not call back into the store.
    if (it->second.busy) {
        it->second.cut();
        return Claim::busy;
    }
    it->second.busy = true;
    it->second.cut = std::move(cut);
    state = {it->second.upload, it->second.offset, it->second.promise};
    return Claim::ok;
}

bool ResumableStore::release(const std::string& id, std::uint64_t offset, double now, const std::string& token) {
    std::lock_guard guard(mutex_);
    const auto it = entries_.find(id);
    if (it == entries_.end() || !it->second.busy) return false;
    // The pass code changed during the append. sweep passes over busy entries, so such an entry is
    // dropped here instead.
    if (it->second.upload->token != token) {
        entries_.erase(it);
        return false;
    }
    it->second.busy = false;
    it->second.cut = nullptr;
    it->second.offset = offset;
    // With a length of 1000 and an offset of 600, 400 bytes stay promised.
    it->second.promise->set(it->second.upload->length - offset);
    it->second.touched = now;
    return true;
}

void ResumableStore::forget(const std::string& id) {
    std::lock_guard guard(mutex_);
    entries_.erase(id);
}

void ResumableStore::complete(const std::string& id, StoredUpload stored, double now) {
    std::lock_guard guard(mutex_);
    const auto it = entries_.find(id);
    // An upload cancelled or forgotten before this point leaves no completed record.
    if (it == entries_.end()) return;
    if (completed_.size() >= MAX_COMPLETED_UPLOADS)
        completed_.erase(std::min_element(completed_.begin(), completed_.end(),
                                          [](const auto& a, const auto& b) { return a.second.at < b.second.at; }));
    completed_[id] = {it->second.upload->token, std::move(stored), now};
    entries_.erase(it);
}

std::optional<StoredUpload> ResumableStore::stored(const std::string& id, const std::string& token) const {
    std::lock_guard guard(mutex_);
    const auto it = completed_.find(id);
    if (it == completed_.end() || it->second.token != token) return std::nullopt;
    return it->second.stored;
}

bool ResumableStore::cancel(const std::string& id, const std::string& token) {
    std::lock_guard guard(mutex_);
    const auto it = entries_.find(id);
    if (it == entries_.end() || it->second.upload->token != token) return false;
    // A connection still appending finds the entry gone when it lets go,
    // and removes the part file then.
    if (it->second.busy)
        it->second.cut();
    else
        remove_part(it->second.upload->part);
    // Erased last, because the path and `cut` are read from the entry. For a busy upload, the
    // missing entry is what makes release return false.
    entries_.erase(it);
    return true;
}

void ResumableStore::sweep(const std::string& token, double now) {
    const double keep = std::chrono::duration<double>(RESUMABLE_KEEP).count();
    std::lock_guard guard(mutex_);
    for (auto it = entries_.begin(); it != entries_.end();) {
        const Entry& entry = it->second;
        // Busy entries stay even under an old pass code, as a connection still holds them. Times
        // are in seconds: `keep` is 86400, and an entry idle for exactly that long is kept.
        if (!entry.busy && (entry.upload->token != token || now - entry.touched > keep)) {
            remove_part(entry.upload->part);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    std::erase_if(completed_, [&](const auto& entry) {
        return entry.second.token != token || now - entry.second.at > keep;
    });
}

}  // namespace zv_core::detail
