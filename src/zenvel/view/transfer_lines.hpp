#pragma once
// How the window, the icon and the questions before a cut speak of the
// transfers under way.

#include <string>
#include <vector>

#include "zv_core/server/transfer_book.hpp"

namespace zenvel {

struct LiveTransfer {
    std::string device;  // the name the phone came in with
    zv_core::TransferInfo info;
};

// How far it got: "45%"; empty for an empty file.
std::string percent_text(const zv_core::TransferInfo& info);
// "⬆ iPhone 上傳「a.jpg」 45%（1.2 MB / 2.6 MB）・3.1 MB/s"; the speed only
// once the transfer has run a second.
std::string transfer_line(const LiveTransfer& transfer, double now);
// The question before an action cuts them: "手機正在上傳「a.jpg」，要中斷嗎？".
std::string cut_question(const std::vector<zv_core::TransferInfo>& transfers);

}  // namespace zenvel
