// A phone's text as the log, the window and the balloon show it: one line,
// cut by characters rather than bytes.
#include <gtest/gtest.h>

#include "zenvel/view/text_lines.hpp"

namespace {

TEST(TextLines, PreviewIsOneLineCutByCharacters) {
    const std::string forty_nine(49, 'x');
    const struct {
        std::string text;
        std::size_t chars;
        std::string shown;
    } cases[] = {
        {"https://a.tw/x?y=1", 50, "https://a.tw/x?y=1"},
        {"第一行\n第二行\n", 50, "第一行 ⏎ 第二行 ⏎ "},
        {"a\tb", 50, "a\tb"},
        {forty_nine + "y", 50, forty_nine + "y"},          // exactly the limit: whole
        {forty_nine + "yz", 50, forty_nine + "y…"},        // one more: cut
        {"一二三四五六", 3, "一二三…"},                     // characters, not bytes
        {"📋📋📋📋", 2, "📋📋…"},                           // nor UTF-16 units
        {"ab\n\ncd", 3, "ab ⏎ …"},                          // a break counts as one
    };
    for (const auto& c : cases) EXPECT_EQ(zenvel::text_preview(c.text, c.chars), c.shown) << c.text;
}

TEST(TextLines, LogWindowAndBalloonCutWhereEachHasRoom) {
    const std::string long_text = std::string(150, 'a') + "\n" + std::string(100, 'b');
    const std::string first_200 = std::string(150, 'a') + " ⏎ " + std::string(49, 'b') + "…";
    EXPECT_EQ(zenvel::text_log_line("iPhone", long_text), "💬 iPhone 傳來一段文字：「" + first_200 + "」");
    EXPECT_EQ(zenvel::text_window_line("iPhone", long_text), "💬 iPhone 傳來的文字：" + first_200);
    EXPECT_EQ(zenvel::text_balloon("手機", long_text), "收到 手機 傳來的文字：" + std::string(60, 'a') + "…");
    EXPECT_EQ(zenvel::text_balloon("iPad", "短"), "收到 iPad 傳來的文字：短");
}

}  // namespace
