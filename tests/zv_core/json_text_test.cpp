// The hand-written listing text must read back as the same strings, for
// every name a file system can hold.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "zv_core/text/json_text.hpp"

namespace {

TEST(JsonText, StringsReadBackExactlyAndMatchTheLibrarysText) {
    const std::string names[] = {
        "plain.txt", "照片 1.jpg", "q\"uote", "back\\slash", "line\nbreak\r\ttab", std::string("nul\0x", 5),
        "\x01\x1f\x7f", "</script>", "😀 emoji", "",
    };
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        std::string text;
        zv_core::append_json_string(text, name);
        EXPECT_EQ(nlohmann::json::parse(text).get<std::string>(), name);
        EXPECT_EQ(text, nlohmann::json(name).dump(-1, ' ', false));
        for (const char c : text) EXPECT_GE(static_cast<unsigned char>(c), 0x20) << "raw control character";
    }
}

TEST(JsonText, InvalidUtf8BecomesReplacementCharacters) {
    std::string text;
    zv_core::append_json_string(text, "bad\xff\xfe name");
    EXPECT_EQ(nlohmann::json::parse(text).get<std::string>(), "bad\xEF\xBF\xBD\xEF\xBF\xBD name");
}

}  // namespace
