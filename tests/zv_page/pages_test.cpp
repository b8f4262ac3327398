#include <gtest/gtest.h>

#include "zv_page/pages.hpp"

namespace {

// The refusal page is fixed text: scripts would never run on it, and every
// sentence is what the user reads to get back in.
TEST(DeniedPage, HoldsItsTextsAndNoScript) {
    const std::string_view denied = zv_page::DENIED;
    for (const char* text : {"<html lang=\"zh-Hant\">", "<meta charset=\"utf-8\">",
                             "content=\"width=device-width,initial-scale=1,viewport-fit=cover\"", "<title>Zenvel</title>",
                             "📲 請重新掃描 QR Code", "這個網址需要通行碼。<br>請用手機相機掃描電腦上「Zenvel」視窗裡的 QR Code。",
                             "如果剛剛換過新網址，舊的 QR Code 就不能用了。"})
        EXPECT_NE(denied.find(text), std::string_view::npos) << text;
    EXPECT_EQ(denied.find("<script"), std::string_view::npos);
}

TEST(MissingPage, SaysSoAndLeadsBackWithoutScript) {
    const std::string_view missing = zv_page::MISSING;
    for (const char* text : {"<html lang=\"zh-Hant\">", "content=\"width=device-width,initial-scale=1,viewport-fit=cover\"",
                             "<h1>找不到這個檔案</h1>", "<a href=\"/\">"})
        EXPECT_NE(missing.find(text), std::string_view::npos) << text;
    EXPECT_EQ(missing.find("<script"), std::string_view::npos);
}

TEST(PhonePage, OffersTheUpload) {
    EXPECT_NE(zv_page::PAGE.find("上傳檔案到電腦"), std::string_view::npos);
}

// The head, palette included, is written once and put into every page by
// the build: all three carry it byte for byte and no marker is left over.
TEST(Pages, ShareOneHeadAndPalette) {
    const auto head = [](std::string_view page) {
        const auto begin = page.find("<head>\n");
        const auto end = page.find("</style>\n");
        return begin < end && end != std::string_view::npos ? page.substr(begin, end - begin) : std::string_view();
    };
    const std::string_view shared = head(zv_page::PAGE);
    for (const char* text : {"<meta charset=\"utf-8\">", "<title>Zenvel</title>", ":root{color-scheme:light dark;--bg:",
                             "@media (prefers-color-scheme:dark){:root{--bg:", "body{margin:0;background:var(--bg);"})
        EXPECT_NE(shared.find(text), std::string_view::npos) << text;
    EXPECT_EQ(head(zv_page::DENIED), shared);
    EXPECT_EQ(head(zv_page::MISSING), shared);
    for (const std::string_view page : {zv_page::PAGE, zv_page::DENIED, zv_page::MISSING})
        EXPECT_EQ(page.find("<!--include"), std::string_view::npos);
}

// Embedding must keep the authored bytes: no terminator or trailing junk.
TEST(Pages, EndWithTheirClosingTag) {
    for (const std::string_view page : {zv_page::PAGE, zv_page::DENIED, zv_page::MISSING}) {
        ASSERT_GE(page.size(), 8u);
        EXPECT_EQ(page.substr(page.size() - 8), "</html>\n");
        EXPECT_EQ(page.find('\0'), std::string_view::npos);
    }
}

}  // namespace
