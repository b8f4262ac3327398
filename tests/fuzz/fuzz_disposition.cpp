// Content-Disposition: whatever the file's name, the header value holds no
// control character, exactly two quotes, and an ASCII-only fallback.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "zv_core/server/http_util.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view name(reinterpret_cast<const char*>(data), size);
    for (const bool attachment : {false, true}) {
        const std::string value = zv_core::content_disposition(name, attachment);
        FUZZ_CHECK(value.starts_with(attachment ? "attachment; filename=\"" : "inline; filename=\""));
        std::size_t quotes = 0;
        for (const char c : value) {
            const auto u = static_cast<unsigned char>(c);
            FUZZ_CHECK(u >= 0x20 && u < 0x7F);
            quotes += c == '"';
        }
        FUZZ_CHECK(quotes == 2);
        FUZZ_CHECK(value.find("\"; filename*=UTF-8''") != std::string::npos);
    }
    return 0;
}
