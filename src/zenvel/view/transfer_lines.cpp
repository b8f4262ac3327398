/*
 * Words running transfers for the window, the icon's tooltip and the question before a cut. Byte
 * counts go through size_text, and the direction's verb comes from verb, so the texts agree.
 */
#include "zenvel/view/transfer_lines.hpp"

#include "zv_core/pool/pool.hpp"

namespace zenvel {

namespace {

std::string size_text(std::uint64_t bytes) {
    return zv_core::fmt_size(static_cast<double>(bytes));
}

const char* verb(const zv_core::TransferInfo& info) {
    return info.upload ? "上傳" : "下載";
}

}  // namespace

std::string percent_text(const zv_core::TransferInfo& info) {
    if (info.total == 0) return {};
    // Integer division rounds down, so 999 of 1000 bytes is still 99%.
    return std::to_string(info.done * 100 / info.total) + "%";
}

std::string transfer_line(const LiveTransfer& transfer, double now) {
    const zv_core::TransferInfo& t = transfer.info;
    std::string line = std::string(t.upload ? "⬆ " : "⬇ ") + transfer.device + " " + verb(t) + "「" + t.name + "」";
    if (t.total > 0) line += " " + percent_text(t);
    line += "（" + size_text(t.done) + " / " + size_text(t.total) + "）";
    const double seconds = now - t.started;
    // Bytes up to `first` are left out of the speed: done 5000, first 1000 and 2 s give 2000 a
    // second. The second test keeps the difference from going below zero.
    if (seconds >= 1 && t.done >= t.first)
        line += "・" + size_text(static_cast<std::uint64_t>(static_cast<double>(t.done - t.first) / seconds)) + "/s";
    return line;
}

std::string cut_question(const std::vector<zv_core::TransferInfo>& transfers) {
    if (transfers.empty()) return {};
    const zv_core::TransferInfo& first = transfers.front();
    // Mixed uploads and downloads fall back to the neutral verb.
    bool same_way = true;
    for (const auto& t : transfers) same_way = same_way && t.upload == first.upload;
    std::string text = std::string("手機正在") + (same_way ? verb(first) : "傳") + "「" + first.name + "」";
    if (transfers.size() > 1) text += "等 " + std::to_string(transfers.size()) + " 個檔案";
    return text + "，要中斷嗎？";
}

}  // namespace zenvel
