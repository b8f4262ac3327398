#include "zenvel/view/labels.hpp"

#include <array>
#include <utility>

namespace zenvel {

std::string device_name(std::string_view ua) {
    // Checked in this order: an iPad that presents itself as "Macintosh"
    // is indistinguishable from a Mac, and is named so.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kWords{{
        {"iPhone", "iPhone"},
        {"iPad", "iPad"},
        {"Android", "Android 手機"},
        {"Macintosh", "Mac"},
        {"Windows", "Windows 電腦"},
    }};
    for (const auto& [word, name] : kWords)
        if (ua.find(word) != std::string_view::npos) return std::string(name);
    return "裝置";
}

std::string ip_label(const zv_core::IpRecord& r) {
    if (r.kind == "ppp") return r.ip + "（" + r.name + "・寬頻外網" + (r.cgnat.value_or(false) ? "・業者內部 IP" : "") + "）";
    const std::string kind = r.kind == "ethernet" ? "有線" : r.kind == "wifi" ? "Wi-Fi" : "其他";
    return r.ip + "（" + r.name + "・" + kind + (r.virtual_ ? "・虛擬網卡" : "") + "）";
}

}  // namespace zenvel
