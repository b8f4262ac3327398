// Range header parser: whatever the header, an honoured range lies inside
// the file and a refusal only comes for a well-formed single range.
#include <cstdint>
#include <cstring>
#include <string_view>

#include "fuzz_check.hpp"
#include "zv_core/server/http_util.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::uint64_t file_size = 0;
    const std::size_t take = size < sizeof file_size ? size : sizeof file_size;
    std::memcpy(&file_size, data, take);
    // Small sizes are where the edge cases are; keep most inputs there.
    if (take > 0 && (data[0] & 1)) file_size %= 4096;
    const std::string_view header(reinterpret_cast<const char*>(data) + take, size - take);

    const auto range = zv_core::parse_range(header, file_size);
    using Kind = zv_core::RangeRequest::Kind;
    if (range.kind == Kind::partial) {
        FUZZ_CHECK(range.first <= range.last);
        FUZZ_CHECK(range.last < file_size);
    }
    if (range.kind != Kind::whole) {
        FUZZ_CHECK(file_size > 0);
        FUZZ_CHECK(header.find("bytes=") != std::string_view::npos);
        FUZZ_CHECK(header.find(',') == std::string_view::npos);
    }
    return 0;
}
