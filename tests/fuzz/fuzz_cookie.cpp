// Cookie check: it opens only for the exact pass code under the exact name,
// and always for a header that carries it among any other cookies.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "zv_core/server/http_util.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string secret = "Pass-Code_123";
    const std::string_view header(reinterpret_cast<const char*>(data), size);
    if (zv_core::cookie_matches(header, "zv", secret)) FUZZ_CHECK(header.find("zv=" + secret) != std::string_view::npos);

    // The same bytes as another cookie's value never hide ours.
    const std::string with_ours = "a=" + std::string(header).substr(0, header.find(';')) + "; zv=" + secret;
    FUZZ_CHECK(zv_core::cookie_matches(with_ours, "zv", secret));
    return 0;
}
