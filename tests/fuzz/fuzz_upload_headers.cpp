// The texts of a resumable upload's requests: an accepted id is never more
// than URL-safe letters, an accepted offset or length is exactly its digits,
// and accepted metadata says the same when it is written out again.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "zv_core/server/handler.hpp"
#include "zv_core/server/resumable_text.hpp"
#include "zv_core/text/base64.hpp"

namespace {

bool id_letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    if (zv_core::valid_upload_id(text)) {
        FUZZ_CHECK(text.size() >= zv_core::UPLOAD_ID_MIN && text.size() <= zv_core::UPLOAD_ID_MAX);
        for (const char c : text) FUZZ_CHECK(id_letter(c));
    }
    // Only a path made of the route and a valid id reaches an upload.
    const std::string path = "/api/uploads/" + std::string(text);
    if (zv_core::detail::is_upload_path(path)) FUZZ_CHECK(zv_core::valid_upload_id(text));

    if (const auto number = zv_core::parse_upload_number(text)) {
        FUZZ_CHECK(*number <= static_cast<std::uint64_t>(INT64_MAX));
        const std::string back = std::to_string(*number);
        const std::size_t zeros = text.find_first_not_of('0');
        const std::string_view significant =
            zeros == std::string_view::npos ? std::string_view("0") : text.substr(zeros);
        FUZZ_CHECK(back == significant);
    }

    if (const auto pairs = zv_core::parse_upload_metadata(text)) {
        std::string again;
        for (const auto& [key, value] : *pairs) {
            FUZZ_CHECK(!key.empty());
            for (const char c : key) FUZZ_CHECK(c > ' ' && c < 0x7F && c != ',');
            again += (again.empty() ? "" : ",") + key + " " + zv_core::base64_encode(value);
        }
        FUZZ_CHECK(zv_core::parse_upload_metadata(again) == pairs);
    }
    if (const auto bytes = zv_core::base64_decode(text)) FUZZ_CHECK(zv_core::base64_encode(*bytes) == text);
    return 0;
}
