#include "qr_reader.hpp"

#include <stdexcept>

#include "qr_reader_leaf.hpp"

namespace zv_test {

std::string read_qr(const std::filesystem::path& image) {
    const std::filesystem::path reader = ZV_ZBARIMG;
    if (!std::filesystem::exists(reader)) throw std::runtime_error("zbarimg is missing: run scripts/install-deps");
    std::string text = reader_output(reader, image);
    if (!text.empty() && text.back() == '\n') text.pop_back();  // the reader ends each symbol with a line
    return text;
}

}  // namespace zv_test
