// GET /api/thumb and /api/preview: pictures of the pool's photos, reached by
// exactly the rules of /f/, validated by the file's version, kept in the
// share's thumbnail cache.
#include <gtest/gtest.h>

#include "file_setup.hpp"
#include "picture_fixture.hpp"
#include "share_fixture.hpp"

namespace {

using namespace zv_test;
using namespace std::chrono_literals;

constexpr const char* kMade = "thumb;desc=\"made\"";
constexpr const char* kHit = "thumb;desc=\"hit\"";

std::size_t cache_entries(const ShareFixture& share) {
    return fs::exists(share.thumb_cache) ? entries(share.thumb_cache).size() : 0;
}

// A later modification time than the file has, so a rewrite is seen as
// another version even where the clock is coarse.
void touch_later(const fs::path& file) {
    fs::last_write_time(file, fs::last_write_time(file) + 2s);
}

struct ThumbRoute : ::testing::Test {
    ShareFixture share;
};

TEST_F(ThumbRoute, ThumbnailIsASmallJpegWithValidators) {
    write_file(share.pool / u8("相簿") / u8("海邊 1.png"), png_picture({600, 300}));
    const Response r = share.get("/api/thumb?path=%E7%9B%B8%E7%B0%BF%2F%E6%B5%B7%E9%82%8A%201.png");
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(jpeg_size(r.body), (PixelSize{256, 128}));
    EXPECT_EQ(r.header_names(), (std::vector<std::string>{"Server", "Date", "Content-Type", "Content-Length",
                                                          "Cache-Control", "X-Content-Type-Options", "ETag",
                                                          "Server-Timing", "Connection"}));
    EXPECT_EQ(r.header("Content-Type"), "image/jpeg");
    EXPECT_EQ(r.header("Content-Length"), std::to_string(r.body.size()));
    EXPECT_EQ(r.header("Cache-Control"), "private, no-cache");
    EXPECT_EQ(r.header("X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(r.header("Server-Timing"), kMade);
    // The file's own version, as /f/ names it, marked weak.
    const Response file = share.get("/f/%E7%9B%B8%E7%B0%BF/%E6%B5%B7%E9%82%8A%201.png");
    EXPECT_EQ(r.header("ETag"), "W/" + file.header("ETag").value_or("?"));
}

TEST_F(ThumbRoute, PreviewIsLargerAndNeverEnlarged) {
    write_file(share.pool / "wide.png", png_picture({2500, 500}));
    write_file(share.pool / "small.png", png_picture({600, 300}));
    const struct {
        const char* target;
        PixelSize size;
    } cases[] = {
        {"/api/preview?path=wide.png", {2048, 410}},
        {"/api/thumb?path=wide.png", {256, 51}},
        {"/api/preview?path=small.png", {600, 300}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        const Response r = share.get(c.target);
        ASSERT_EQ(r.status, 200);
        const auto size = jpeg_size(r.body);
        ASSERT_TRUE(size);
        EXPECT_EQ(size->width, c.size.width);
        EXPECT_NEAR(size->height, c.size.height, 1);
    }
    EXPECT_EQ(cache_entries(share), 3u) << "one entry per file and size";
}

TEST_F(ThumbRoute, RepeatIsACacheHitAndAChangedFileIsMadeAgain) {
    const fs::path photo = share.pool / "photo.png";
    write_file(photo, png_picture({400, 200}));
    const Response made = share.get("/api/thumb?path=photo.png");
    const Response hit = share.get("/api/thumb?path=photo.png");
    ASSERT_EQ(made.status, 200);
    ASSERT_EQ(hit.status, 200);
    EXPECT_EQ(made.header("Server-Timing"), kMade);
    EXPECT_EQ(hit.header("Server-Timing"), kHit);
    EXPECT_TRUE(hit.body == made.body);
    EXPECT_EQ(hit.header("ETag"), made.header("ETag"));

    write_file(photo, png_picture({200, 400}, 9));
    touch_later(photo);
    const Response changed = share.get("/api/thumb?path=photo.png");
    ASSERT_EQ(changed.status, 200);
    EXPECT_EQ(changed.header("Server-Timing"), kMade);
    EXPECT_EQ(jpeg_size(changed.body), (PixelSize{128, 256})) << "a picture of the new file";
    EXPECT_NE(changed.header("ETag"), made.header("ETag"));
    EXPECT_EQ(share.get("/api/thumb?path=photo.png").header("Server-Timing"), kHit);
    EXPECT_EQ(cache_entries(share), 1u) << "the new picture replaced the old one";
}

TEST_F(ThumbRoute, IfNoneMatchWithTheTagAnswers304) {
    write_file(share.pool / "photo.png", png_picture({300, 300}));
    const std::string tag = share.get("/api/thumb?path=photo.png").header("ETag").value_or("");
    ASSERT_EQ(tag.rfind("W/\"", 0), 0u) << tag;
    const struct {
        std::string if_none_match;
        int status;
    } cases[] = {
        {tag, 304},
        {tag.substr(2), 304},                  // weak comparison
        {"\"other\", " + tag, 304},            // one of a list
        {"W/\"other\"", 200},
        {"*", 304},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.if_none_match);
        const Response r = share.get("/api/thumb?path=photo.png", {{"If-None-Match", c.if_none_match}});
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.header("ETag"), tag);
        EXPECT_EQ(r.header("Cache-Control"), "private, no-cache");
        if (c.status == 304) {
            EXPECT_EQ(r.body, "");
            EXPECT_FALSE(r.header("Server-Timing")) << "no picture was looked at";
        }
    }
}

TEST_F(ThumbRoute, WhatIsNoPictureIs404AndIsNotTriedAgainUntilItChanges) {
    const fs::path notes = share.pool / "notes.jpg";
    write_file(notes, "not a picture at all");
    const Response first = share.get("/api/thumb?path=notes.jpg");
    const Response again = share.get("/api/thumb?path=notes.jpg");
    EXPECT_EQ(first.status, 404);
    EXPECT_EQ(first.header("Server-Timing"), kMade);
    EXPECT_EQ(again.status, 404);
    EXPECT_EQ(again.header("Server-Timing"), kHit);
    EXPECT_EQ(cache_entries(share), 1u);

    write_file(notes, png_picture({100, 50}));
    touch_later(notes);
    const Response fixed = share.get("/api/thumb?path=notes.jpg");
    EXPECT_EQ(fixed.status, 200);
    EXPECT_EQ(fixed.header("Server-Timing"), kMade);
    EXPECT_EQ(jpeg_size(fixed.body), (PixelSize{100, 50}));
}

// Whatever /f/ refuses has no picture either, and none is made for it.
TEST_F(ThumbRoute, SameAccessRulesAsDownloads) {
    const std::string png = png_picture({64, 64});
    write_file(share.pool / "seen.png", png);
    write_file(share.pool / ".hidden.png", png);
    write_file(share.pool / ".private" / "in-hidden.png", png);
    write_file(share.pool / "sub" / "inner.png", png);
    write_file(share.dir / "outside.png", png);
    write_file(share.dir / "pool-secret" / "sibling.png", png);
    const bool links = make_file_link(share.dir / "outside.png", share.pool / "link-out.png") &&
                       make_file_link(share.pool / ".hidden.png", share.pool / "link-to-hidden.png") &&
                       make_file_link(share.pool / "seen.png", share.pool / "sub" / "link-in.png") &&
                       make_dir_link(share.dir / "pool-secret", share.pool / "secret-dir");
    const struct {
        std::string path;
        bool served;
        bool needs_links;
    } cases[] = {
        {"seen.png", true, false},
        {"sub/inner.png", true, false},
        {"sub%5Cinner.png", true, false},
        {".hidden.png", false, false},
        {"%2Ehidden.png", false, false},
        {".private/in-hidden.png", false, false},
        {"../outside.png", false, false},
        {"sub/../../outside.png", false, false},
        {"../pool-secret/sibling.png", false, false},
        {"sub", false, false},
        {"", false, false},
        {"missing.png", false, false},
        {"link-out.png", false, true},
        {"link-to-hidden.png", false, true},
        {"secret-dir/sibling.png", false, true},
        {"sub/link-in.png", true, true},
    };
    for (const auto& c : cases) {
        if (c.needs_links && !links) continue;
        SCOPED_TRACE(c.path);
        const Response file = share.get("/f/" + c.path);
        EXPECT_EQ(file.status, c.served ? 200 : 404);
        for (const char* route : {"/api/thumb?path=", "/api/preview?path="}) {
            SCOPED_TRACE(route);
            const Response r = share.get(route + c.path);
            EXPECT_EQ(r.status, file.status);
            if (!c.served) {
                EXPECT_FALSE(r.header("Server-Timing")) << "nothing was tried";
                EXPECT_NE(r.header("Content-Type"), "image/jpeg");
            }
        }
    }
    // Pictures only of what is served: seen.png (twice through a link
    // inside the pool) and sub/inner.png, each in two sizes.
    EXPECT_EQ(cache_entries(share), 4u);
}

TEST_F(ThumbRoute, NeedsTheCookieLikeEveryRoute) {
    write_file(share.pool / "photo.png", png_picture({64, 64}));
    for (const char* target : {"/api/thumb?path=photo.png", "/api/preview?path=photo.png"}) {
        SCOPED_TRACE(target);
        const Response r = request(share.port, "GET", target);
        EXPECT_EQ(r.status, 403);
        EXPECT_NE(r.header("Content-Type"), "image/jpeg");
    }
    EXPECT_EQ(cache_entries(share), 0u);
}

TEST_F(ThumbRoute, CacheFolderInsideThePoolIsNeverWritten) {
    TempDir dir;
    const fs::path pool = dir / "pool";
    write_file(pool / "photo.png", png_picture({300, 150}));
    zv_core::DropServer server(pool, "Tok3n-Secret", false, {}, {}, pool / "thumbs");
    const auto started = server.start("127.0.0.1", 0, 1);
    ASSERT_TRUE(started.ok()) << started.error;
    for (int i = 0; i < 2; ++i) {
        const Response r = request(started.port, "GET", "/api/thumb?path=photo.png", {{"Cookie", "zv=Tok3n-Secret"}});
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.header("Server-Timing"), kMade) << "made every time, kept never";
    }
    EXPECT_EQ(entries(pool), (std::vector<std::string>{"photo.png"}));
}

}  // namespace
