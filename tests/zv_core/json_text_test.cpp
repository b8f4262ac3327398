// The hand-written listing text must read back as the same strings, for
// every name a file system can hold.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "zv_core/text/json_text.hpp"
#include "zv_core/text/text.hpp"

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

// Valid names are written as they are and only the others are cleaned, so
// the check must agree with the cleaning on every edge of the encoding.
TEST(JsonText, TheValidityCheckAgreesWithTheCleaning) {
    const struct {
        const char* bytes;
        bool valid;
    } cases[] = {
        {"ascii", true},
        {"\xC2\x80 \xDF\xBF", true},               // the two-byte range's ends
        {"\xE0\xA0\x80 \xED\x9F\xBF", true},      // three bytes, just outside the surrogates
        {"\xF0\x90\x80\x80 \xF4\x8F\xBF\xBF", true},  // the four-byte range's ends
        {"\xC0\xAF", false},                        // overlong slash
        {"\xE0\x80\xAF", false},                   // overlong in three bytes
        {"\xED\xA0\x80", false},                   // a surrogate
        {"\xF4\x90\x80\x80", false},              // beyond U+10FFFF
        {"cut \xE6\x97", false},                    // a sequence the name ends inside
        {"\x80 lone continuation", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(zv_core::utf8_valid(c.bytes), c.valid);
        EXPECT_EQ(zv_core::utf8_sanitize(c.bytes) == c.bytes, c.valid);
        std::string text;
        zv_core::append_json_string(text, c.bytes);
        EXPECT_EQ(text, nlohmann::json(std::string(c.bytes))
                            .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    }
}

}  // namespace
