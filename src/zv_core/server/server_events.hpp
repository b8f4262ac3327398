#pragma once
// What a share server tells its owner, and how it deletes for phones. Each
// kind of event is a value of its own, so what a phone did reaches the
// owner as it happened, with nothing to parse back.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

namespace zv_core {

// `ip` is the phone's address in every event.
struct VisitEvent {  // the right key arrived on the key URL
    std::string ip;
    std::string ua;  // the User-Agent, or empty
};
struct UploadEvent {  // an upload was stored under its final name
    std::string ip;
    std::string name;
    std::uint64_t size = 0;
    bool renamed = false;  // a number was added because the name was taken
};
struct DownloadEvent {  // a whole file was sent as an attachment
    std::string ip;
    std::string name;
    std::uint64_t size = 0;
};
struct DeleteEvent {  // a file went to the recycle bin
    std::string ip;
    std::string name;
};
struct ErrorEvent {  // a wrong key, or an upload that failed after its checks
    std::string ip;
    std::string msg;
};
struct LockoutEvent {  // an address hit the wrong-key limit and is refused for a while
    std::string ip;
    int seconds = 0;       // until its oldest failure leaves the window
    bool foreign = false;  // the requests came from a page of another site
};
struct TextEvent {  // a phone sent a short text (a link, an address)
    std::string ip;
    std::string text;  // as kept: UTF-8, no control characters but line feeds and tabs
};
using ServerEvent =
    std::variant<VisitEvent, UploadEvent, DownloadEvent, DeleteEvent, ErrorEvent, LockoutEvent, TextEvent>;

using EventFn = std::function<void(const ServerEvent& event)>;
using RecycleFn = std::function<bool(const std::filesystem::path&)>;

// The event as text for those who pass it on as text (a program's output):
// its kind ("visit", "up", "down", "del", "err", "lockout", "text") and its
// fields.
std::string_view event_kind(const ServerEvent& event);
nlohmann::ordered_json event_fields(const ServerEvent& event);

}  // namespace zv_core
