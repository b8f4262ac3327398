// A short text from a phone: read whole (it is small), checked, and passed
// to the owner as an event. Never stored, never run.
#include <string>

#include "zv_core/server/handler.hpp"
#include "zv_core/server/phone_text.hpp"
#include "zv_core/server/share_state.hpp"

namespace zv_core::detail {

void Handler::receive_text() {
    if (request_.transfer_encoding || !request_.content_length) {
        wire_.close_after();
        send_json(411, {{"error", request_.transfer_encoding ? "瀏覽器沒有告訴檔案大小，請換一個瀏覽器試試"
                                                             : "瀏覽器沒有告訴檔案大小"}});
        return;
    }
    const std::uint64_t length = *request_.content_length;
    if (length > PHONE_TEXT_BYTES) {
        // Not read: whatever follows on this connection is that body.
        wire_.close_after();
        send_json(413, {{"error", "文字太長了（最多 " + std::to_string(PHONE_TEXT_BYTES) + " 個位元組）"}});
        return;
    }
    std::string body(static_cast<std::size_t>(length), '\0');
    if (wire_.read_body(body.data(), body.size()) < body.size()) {
        // The phone stopped sending: there is no whole text to tell of,
        // and nobody left to answer.
        wire_.close_after();
        return;
    }
    const PhoneText received = clean_phone_text(body);
    switch (received.problem) {
    case PhoneText::Problem::bad_encoding: send_json(400, {{"error", "文字的編碼不對"}}); return;
    case PhoneText::Problem::empty: send_json(400, {{"error", "沒有文字"}}); return;
    case PhoneText::Problem::none: break;
    }
    share_.event(TextEvent{client(), received.text});
    send_json(200, {{"ok", true}});
}

}  // namespace zv_core::detail
