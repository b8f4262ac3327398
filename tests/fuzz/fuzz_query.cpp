// Query and percent decoding: every key and value comes out as valid UTF-8,
// no value is empty, and the first of repeated parameters wins.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "zv_core/server/http_util.hpp"
#include "zv_core/text/text.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view query(reinterpret_cast<const char*>(data), size);
    const auto params = zv_core::parse_query(query);
    for (const auto& [key, value] : params) {
        FUZZ_CHECK(!value.empty());
        FUZZ_CHECK(zv_core::utf8_sanitize(key) == key);
        FUZZ_CHECK(zv_core::utf8_sanitize(value) == value);
    }
    // Decoding once more never fails, and a plain path keeps its "+".
    const std::string path = zv_core::percent_decode(query, false);
    FUZZ_CHECK(zv_core::utf8_sanitize(path) == path);
    if (query.find('%') == std::string_view::npos && zv_core::utf8_sanitize(query) == query)
        FUZZ_CHECK(path == query);

    // A parameter put in front always wins.
    const std::string first = "dir=" + zv_core::percent_encode("front", "") + "&" + std::string(query);
    const auto again = zv_core::parse_query(first);
    FUZZ_CHECK(again.count("dir") == 1 && again.at("dir") == "front");
    return 0;
}
