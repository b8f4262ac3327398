#pragma once
// A QR code symbol (model 2) as plain modules, made by the C encoder whose
// result is owned and freed on every path inside encode().

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zv_core {

class QrSymbol {
public:
    // The smallest symbol that holds the bytes in byte mode with error
    // correction level M; no value when they do not fit, with `error` set.
    static std::optional<QrSymbol> encode(std::string_view bytes, std::string& error);

    int width() const { return width_; }  // modules per side
    bool dark(int x, int y) const { return dark_[static_cast<std::size_t>(y) * width_ + x]; }

private:
    QrSymbol(int width, std::vector<bool> dark) : width_(width), dark_(std::move(dark)) {}
    int width_;
    std::vector<bool> dark_;  // row by row
};

}  // namespace zv_core
