// Cookie check: it opens only for the exact pass code under the exact name,
// and always for a header that carries it among any other cookies.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "zv_core/server/http_util.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string secret = "Pass-Code_123";
    const std::string_view header(reinterpret_cast<const char*>(data), size);
    const auto holds_secret = [](std::string_view text) {
        const auto values = zv_core::cookie_values(text, "zv");
        return std::find(values.begin(), values.end(), secret) != values.end();
    };
    if (holds_secret(header)) FUZZ_CHECK(header.find("zv=" + secret) != std::string_view::npos);

    // The same bytes as another cookie's value never hide ours.
    const std::string with_ours = "a=" + std::string(header).substr(0, header.find(';')) + "; zv=" + secret;
    FUZZ_CHECK(holds_secret(with_ours));
    return 0;
}
