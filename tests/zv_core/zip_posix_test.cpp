// Folders and chosen entries down as one ZIP archive, through a real share
// on 127.0.0.1, each archive read back by three independent readers: Info-ZIP's
// unzip, Python's zipfile and 7-Zip. Only what a phone may see goes in; a
// file that changes while it is sent cuts the answer short.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <fstream>
#include <functional>

#include <nlohmann/json.hpp>

#include "share_fixture.hpp"
#include "wait_until.hpp"
#include "zip_readers.hpp"
#include "zv_core/server/http_util.hpp"
#include "zv_core/server/zip_layout.hpp"
#include "zv_core/text/text.hpp"
#include "zv_page/pages.hpp"

namespace {

using namespace zv_test;
using nlohmann::json;

// Requests go to a running share, and the answer is saved as a file, read back, and compared both
// with the expected names and with the folder it came from. The fixture tests share one pool
// layout, built afresh for each, and ask by GET for a whole folder or by POST for chosen names.
// The later tests make their own shares for circular links and for transfers watched or disturbed
// on the way. A "down" event marks an archive sent whole, so tests wait for it, or for the
// transfer list to empty, before they count events.
constexpr std::uint64_t kMiB = 1048576;
const std::string kAlbum = "相簿 2024";
constexpr std::int64_t kNoteTime = 1614834368;  // 2021-03-04 05:06:08 UTC

// The same escapes serve the query of a GET and the form body of a POST, so names with blanks,
// slashes or Chinese characters pass through either.
std::string enc(std::string_view text) {
    return zv_core::percent_encode(text, "");
}

// Sets access and modification time alike, on a link itself rather than its target. A failed
// ASSERT leaves only this helper; the calling test runs on.
void set_mtime(const fs::path& path, std::int64_t seconds) {
    const timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// ------------------------------------------------------------ the pool

// A folder with every kind of entry the rules treat differently.
struct ZipShare : ::testing::Test {
    // The album mixes entries that must appear with ones that must not. All hidden contents begin
    // with "hidden bytes" and those outside the pool with "secret outside", so two searches of the
    // archive cover every leak. A new entry that must stay out should carry one of these phrases.
    void SetUp() override {
        const fs::path album = share.pool / u8(kAlbum);
        write_file(album / u8("照片 1.jpg"), photo);
        write_file(album / u8("筆記.txt"), "notes");
        set_mtime(album / u8("筆記.txt"), kNoteTime);
        write_file(album / "empty.txt", "");
        write_file(album / "sub" / "deep.bin", deep);
        fs::create_directories(album / "sub" / u8("空的"));
        fs::create_directories(album / "empty");
        // The folder is visible but nothing in it is, so it must appear in the archive as an empty
        // folder.
        write_file(album / "only-hidden" / ".secret", "hidden bytes one");
        write_file(album / ".hidden.txt", "hidden bytes two");
        write_file(album / ".git" / "config", "hidden bytes three");
        write_file(album / "desktop.ini", "hidden bytes four");
        write_file(album / "up.jpg.0badf00d.zvpart", "hidden bytes five");
        write_file(share.dir / "outside.txt", "secret outside");
        write_file(share.dir / "outside-dir" / "secret.txt", "secret outside too");
        fs::create_symlink(share.dir / "outside.txt", album / "out-link");
        fs::create_directory_symlink(share.dir / "outside-dir", album / "out-dir");
        // This link stays inside the pool, so its target's bytes go in under the link's own name,
        // unlike the two links above that lead out.
        fs::create_symlink("sub/deep.bin", album / "in-link");
        fs::create_directory_symlink("..", album / "sub" / "loop");  // back to the album itself
    }

    std::string get_target(std::string_view dir) const { return "/api/zip?dir=" + enc(dir); }
    Response post(const std::string& body) const {
        return share.call("POST", "/api/zip", body, {{"Content-Type", "application/x-www-form-urlencoded"}});
    }

    ShareFixture share;
    TempDir downloads;
    // Seven bytes over 3 MiB, so the size is no multiple of any even block length.
    std::string photo = random_bytes(3 * kMiB + 7, 7);
    std::string deep = random_bytes(1000, 8);
};

TEST_F(ZipShare, AFolderHoldsWhatPhonesMaySeeAndEveryReaderAgrees) {
    const fs::path archive = downloads / "album.zip";
    const Saved saved = save_answer(share.port, request_text("GET", get_target(kAlbum), share.with_cookie(), {}, true),
                                    archive);
    ASSERT_EQ(saved.head.status, 200);
    EXPECT_EQ(saved.received, saved.length());
    EXPECT_EQ(saved.head.header("Content-Type"), "application/zip");
    EXPECT_EQ(saved.head.header("Content-Disposition"), zv_core::content_disposition(kAlbum + ".zip", true));
    EXPECT_EQ(saved.head.header("Cache-Control"), "no-store");
    EXPECT_EQ(saved.head.header("X-Content-Type-Options"), "nosniff");

    const json report = read_back(archive, share.pool / u8(kAlbum));
    // Folders get an entry of their own only when nothing visible lies below them: "empty/" and
    // "only-hidden/" are listed, "sub/" is not. The link back to the album leaves no trace. Names
    // stand in byte order, where "." comes before "/", hence "empty.txt" before "empty/".
    EXPECT_EQ(names_of(report), (std::vector<std::string>{"empty.txt", "empty/", "in-link", "only-hidden/",
                                                          "sub/deep.bin", "sub/空的/", "照片 1.jpg", "筆記.txt"}));
    expect_all_same(report);
    // Entries are stored without compression, so anything that slipped in would show as plain
    // bytes.
    const std::string bytes = read_file(archive);
    for (const char* never : {"hidden bytes", "secret outside"}) {
        EXPECT_EQ(bytes.find(never), std::string::npos) << never;
    }

    // The DOS stamp holds local time, so the expected fields follow the zone the test runs in; the
    // extended timestamp is checked in UTC. Both must come from the one modification time.
    std::tm local{};
    const std::time_t note_time = kNoteTime;
    ::localtime_r(&note_time, &local);
    for (const auto& e : report["entries"]) {
        if (e["name"] != "筆記.txt") continue;
        EXPECT_EQ(e["utc_mtime"], kNoteTime);
        // DOS time counts in two-second steps, so an odd second is rounded down. The note's 8
        // stays 8.
        EXPECT_EQ(e["date_time"], json::array({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                               local.tm_min, local.tm_sec / 2 * 2}));
    }
    const auto down = share.events.wait_for("down");
    ASSERT_TRUE(down);
    EXPECT_EQ(down->info,
              (nlohmann::ordered_json{{"ip", "127.0.0.1"}, {"name", kAlbum + ".zip"}, {"size", saved.length()}}));
}

TEST_F(ZipShare, ChosenEntriesAndTheArchivesName) {
    const std::vector<std::string> album_entries{"empty.txt",    "empty/",       "in-link",    "only-hidden/",
                                                 "sub/deep.bin", "sub/空的/", "照片 1.jpg", "筆記.txt"};
    // When the album is chosen from the pool itself, the same entries carry the album's name in
    // front, since names are relative to the folder given as dir.
    std::vector<std::string> album_in_pool;
    for (const auto& name : album_entries) album_in_pool.push_back(kAlbum + "/" + name);
    // One chosen entry names the archive, with its extension kept: deep.bin gives deep.bin.zip.
    // Several take the name of the folder they lie in. Choosing "empty" twice counts as one
    // choice, both for the name and for the entries.
    const struct {
        std::string body;
        std::string name;
        std::vector<std::string> entries;
        fs::path folder;
    } cases[] = {
        {"dir=" + enc(kAlbum) + "&name=sub&name=" + enc("照片 1.jpg"), kAlbum + ".zip",
         {"sub/deep.bin", "sub/空的/", "照片 1.jpg"}, u8(kAlbum)},
        // Keys a form adds besides (its button) are left alone.
        {"dir=" + enc(kAlbum) + "&name=sub&go=Download", "sub.zip", {"sub/deep.bin", "sub/空的/"}, u8(kAlbum)},
        {"dir=" + enc(kAlbum) + "&name=empty&name=empty", "empty.zip", {"empty/"}, u8(kAlbum)},
        {"dir=" + enc(kAlbum + "/sub") + "&name=deep.bin", "deep.bin.zip", {"deep.bin"}, u8(kAlbum) / "sub"},
        // Form encoding writes blanks as "+".
        {"dir=&name=%E7%9B%B8%E7%B0%BF+2024", kAlbum + ".zip", album_in_pool, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const Response r = post(c.body);
        ASSERT_EQ(r.status, 200);
        EXPECT_EQ(r.header("Content-Disposition"), zv_core::content_disposition(c.name, true));
        // The length is announced in the header, so it must match the bytes that came.
        EXPECT_EQ(r.header("Content-Length"), std::to_string(r.body.size()));
        const fs::path archive = downloads / "chosen.zip";
        write_file(archive, r.body);
        // An empty folder in the table leaves the pool itself as the place to compare with.
        const json report = read_back(archive, share.pool / c.folder);
        EXPECT_EQ(names_of(report), c.entries);
        expect_all_same(report);
    }
}

TEST_F(ZipShare, ThePoolGoesByItsLabelAndSeveralEntriesByTheirFolder) {
    write_file(share.pool / "top.txt", "top");
    const Response whole = share.get(get_target(""));
    ASSERT_EQ(whole.status, 200);
    EXPECT_EQ(whole.header("Content-Disposition"), zv_core::content_disposition("pool.zip", true));
    // Two names chosen at the top have the pool as their folder, so the archive takes the pool's
    // label, as it does for the whole pool.
    const Response chosen = post("dir=&name=top.txt&name=" + enc(kAlbum));
    ASSERT_EQ(chosen.status, 200);
    EXPECT_EQ(chosen.header("Content-Disposition"), zv_core::content_disposition("pool.zip", true));

    const fs::path archive = downloads / "pool.zip";
    write_file(archive, whole.body);
    const json report = read_back(archive, share.pool);
    // The album's eight entries and top.txt.
    EXPECT_EQ(names_of(report).size(), 9u);
    expect_all_same(report);
    write_file(archive, chosen.body);
    EXPECT_EQ(names_of(read_back(archive, share.pool)), names_of(report)) << "the same entries either way";
}

TEST_F(ZipShare, WhatIsNotThereOrIsMalformedIsRefused) {
    const std::string album = "dir=" + enc(kAlbum);
    // A 404 stands for whatever a phone may not see or name, a 400 for a form that cannot be
    // understood (no dir, two dirs, another content type) and a 403 for a request without the
    // cookie. One bad name refuses the whole choice: "sub" together with "nope" gives no partial
    // archive. An empty type in the table means the normal form type.
    const struct {
        std::string method;
        std::string target;
        std::string body;
        std::string type;
        bool cookie;
        int status;
    } cases[] = {
        {"GET", get_target("nope"), "", "", true, 404},
        {"GET", get_target(kAlbum + "/.git"), "", "", true, 404},
        {"GET", get_target(kAlbum + "/out-dir"), "", "", true, 404},
        {"GET", get_target(kAlbum + "/empty.txt"), "", "", true, 404},
        {"GET", get_target(".."), "", "", true, 404},
        {"GET", get_target(kAlbum), "", "", false, 403},
        {"POST", "/api/zip", album, "", true, 404},
        {"POST", "/api/zip", album + "&name=", "", true, 404},
        {"POST", "/api/zip", album + "&name=nope", "", true, 404},
        {"POST", "/api/zip", album + "&name=.hidden.txt", "", true, 404},
        {"POST", "/api/zip", album + "&name=up.jpg.0badf00d.zvpart", "", true, 404},
        {"POST", "/api/zip", album + "&name=desktop.ini", "", true, 404},
        {"POST", "/api/zip", album + "&name=out-link", "", true, 404},
        {"POST", "/api/zip", album + "&name=out-dir", "", true, 404},
        {"POST", "/api/zip", album + "&name=sub%2Fdeep.bin", "", true, 404},
        {"POST", "/api/zip", album + "&name=..", "", true, 404},
        {"POST", "/api/zip", album + "&name=sub&name=nope", "", true, 404},
        {"POST", "/api/zip", "dir=nope&name=sub", "", true, 404},
        {"POST", "/api/zip", album + "%2F.git&name=config", "", true, 404},
        {"POST", "/api/zip", "name=sub", "", true, 400},
        {"POST", "/api/zip", album + "&dir=&name=sub", "", true, 400},
        {"POST", "/api/zip", album + "&name=sub", "text/plain", true, 400},
        {"POST", "/api/zip", album + "&name=sub", "multipart/form-data; boundary=x", true, 400},
        {"POST", "/api/zip", album + "&name=sub", "", false, 403},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method + " " + c.target + " " + c.body + " " + c.type);
        ShareFixture::Fields fields;
        if (c.method == "POST")
            fields.emplace_back("Content-Type", c.type.empty() ? "application/x-www-form-urlencoded" : c.type);
        // The plain request carries no cookie, while the fixture's call is the one used for rows
        // that have it.
        const Response r = c.cookie ? share.call(c.method, c.target, c.body, fields)
                                    : request(share.port, c.method, c.target, fields, c.body);
        EXPECT_EQ(r.status, c.status);
        // Each 404 has the same page as its body, so the answer for a hidden file does not differ
        // from that for a missing one.
        if (c.status == 404) {
            EXPECT_EQ(r.body, zv_page::MISSING);
        }
        EXPECT_NE(r.header("Content-Type"), "application/zip");
    }
    // None of the refused requests may be reported as a download.
    EXPECT_TRUE(share.events.of_kind("down").empty());
}

TEST_F(ZipShare, AFormUpToAMegabyteIsReadAndALargerOneRefusedAndClosed) {
    const std::string start = "dir=" + enc(kAlbum) + "&name=sub&padding=";
    // The padding brings the body to exactly 1048576 bytes. Its key is one the server does not
    // know and, like a form's button, must not disturb the answer.
    const std::string at_limit = start + std::string(kMiB - start.size(), 'x');
    RawClient client(share.port);
    client.send(request_text("POST", "/api/zip",
                             share.with_cookie({{"Content-Type", "application/x-www-form-urlencoded"}}), at_limit));
    // The first answer has to be read to its end, since the next request uses the same connection.
    const Response taken = client.read();
    EXPECT_EQ(taken.status, 200);
    EXPECT_EQ(taken.header("Content-Disposition"), zv_core::content_disposition("sub.zip", true));

    // Only the headers announce one byte too many; no body is given. The refusal must therefore
    // come from the announced length, without waiting for data.
    client.send(request_text("POST", "/api/zip",
                             share.with_cookie({{"Content-Type", "application/x-www-form-urlencoded"},
                                                {"Content-Length", std::to_string(kMiB + 1)}})));
    EXPECT_EQ(client.read().status, 413);
    // A body that was announced but not read would make the start of a next request uncertain, so
    // the connection must not be kept.
    EXPECT_TRUE(client.closed_by_server());
}

TEST_F(ZipShare, HeadAnswersTheSameHeadersWithoutTheArchive) {
    const Response whole = share.get(get_target(kAlbum));
    ASSERT_EQ(whole.status, 200);
    // The event of this GET has to be in before the count at the end, or the single event expected
    // there might still be on its way.
    ASSERT_TRUE(share.events.wait_for("down"));
    RawClient client(share.port);
    client.send(request_text("HEAD", get_target(kAlbum), share.with_cookie()));
    const Response head = client.read(true);
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.header("Content-Length"), std::to_string(whole.body.size()));
    EXPECT_EQ(head.header("Content-Disposition"), whole.header("Content-Disposition"));
    // A second request on the same connection shows whether the HEAD answer had a body: stray
    // archive bytes would be read in place of this answer's status line.
    client.send(request_text("GET", "/api/list?dir=" + enc(kAlbum), share.with_cookie()));
    EXPECT_EQ(client.read().status, 200) << "no archive bytes came before the next answer";
    // The one event belongs to the GET; a HEAD is not a download.
    EXPECT_EQ(share.events.of_kind("down").size(), 1u);
}

// Links between folders can form a circle; the walk ends all the same, at
// the first folder it would enter twice.
TEST(ZipLinks, FoldersLinkedInACircleAreWalkedOnce) {
    ShareFixture share;
    write_file(share.pool / "a" / "x.txt", "x");
    write_file(share.pool / "b" / "y.txt", "y");
    // Link targets are relative to the folder that holds the link, so "../b" from inside a leads
    // to the pool's b.
    fs::create_directory_symlink("../b", share.pool / "a" / "to-b");
    fs::create_directory_symlink("../a", share.pool / "b" / "to-a");
    TempDir downloads;
    // From a the walk enters b through to-b, where to-a would lead back into a and is left out,
    // without even an entry for an empty folder. Starting from b gives the mirror image.
    const struct {
        std::string dir;
        std::vector<std::string> entries;
    } cases[] = {{"a", {"to-b/y.txt", "x.txt"}}, {"b", {"to-a/x.txt", "y.txt"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dir);
        const Response r = share.get("/api/zip?dir=" + c.dir);
        ASSERT_EQ(r.status, 200);
        write_file(downloads / "circle.zip", r.body);
        const json report = read_back(downloads / "circle.zip", share.pool / c.dir);
        EXPECT_EQ(names_of(report), c.entries);
        expect_all_same(report);
    }
}

// ------------------------------------------------------------ large archives

constexpr std::uint64_t kFilmSize = 64 * kMiB;

TEST(ZipTransfer, TheArchiveIsListedWhileItGoesAndReportedWhenWhole) {
    ShareFixture share;
    // The file is sparse, so 64 MiB cost little disk space, yet the transfer is long enough to be
    // looked at while it is under way.
    make_sparse(share.pool / "big" / "film.bin", kFilmSize, {{5, "film"}});
    write_file(share.pool / "big" / "z.txt", "after the film");
    TempDir downloads;
    std::optional<zv_core::TransferInfo> seen;
    const Saved saved = save_answer(share.port, request_text("GET", "/api/zip?dir=big", share.with_cookie(), {}, true),
                                    downloads / "big.zip", [&](const Saved& so_far) {
                                        // The callback runs repeatedly as bytes arrive. Only the
                                        // first look past 4 MiB is kept, so the figures below
                                        // describe a transfer in its middle.
                                        if (!seen && so_far.received >= 4 * kMiB) {
                                            const auto listed = share.server.transfers();
                                            if (listed.size() == 1) seen = listed.front();
                                        }
                                    });
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->name, "big.zip");
    EXPECT_FALSE(seen->upload);
    EXPECT_EQ(seen->total, saved.length());
    // The server must have sent at least what the client had already received, so the 4 MiB that
    // trigger the look are also the lower bound.
    EXPECT_GE(seen->done, 4 * kMiB);
    EXPECT_LT(seen->done, saved.length());
    EXPECT_EQ(saved.received, saved.length());
    const auto down = share.events.wait_for("down");
    ASSERT_TRUE(down);
    EXPECT_EQ(down->info["size"], saved.length());
    // The entry may leave the list a little after the last byte arrives, so this polls instead of
    // looking once.
    EXPECT_TRUE(wait_until([&] { return share.server.transfers().empty(); }));
}

TEST(ZipTransfer, AFileChangedOrGoneMidWayCutsTheConnection) {
    // The size gives away the first two changes. The third keeps the size and so can be told only
    // by the modification time. The fourth touches a file whose turn comes after the film.
    const struct {
        const char* what;
        std::function<void(const fs::path& folder)> change;
    } cases[] = {
        {"shrinks", [](const fs::path& folder) { fs::resize_file(folder / "film.bin", kFilmSize / 2); }},
        {"grows", [](const fs::path& folder) { std::ofstream(folder / "film.bin", std::ios::app) << "more"; }},
        {"is written to, keeping its size",
         [](const fs::path& folder) {
             // Opening for both reading and writing keeps the contents; output alone would
             // truncate the file and turn this into the shrinking case.
             std::fstream film(folder / "film.bin", std::ios::binary | std::ios::in | std::ios::out);
             // The write lands at 63 MiB, far beyond the 4 MiB received when the change is made.
             film.seekp(static_cast<std::streamoff>(kFilmSize - kMiB));
             film << "changed";
         }},
        {"a later file is gone", [](const fs::path& folder) { fs::remove(folder / "z.txt"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ShareFixture share;
        const fs::path folder = share.pool / "big";
        make_sparse(folder / "film.bin", kFilmSize, {{5, "film"}});
        set_mtime(folder / "film.bin", 1600000000);  // a write now surely changes it
        write_file(folder / "z.txt", "after the film");
        TempDir downloads;
        bool changed = false;
        const Saved saved =
            save_answer(share.port, request_text("GET", "/api/zip?dir=big", share.with_cookie(), {}, true),
                        downloads / "big.zip", [&](const Saved& so_far) {
                            // The change must happen once: appending again on each later callback,
                            // or resizing again, would no longer be the single event the case
                            // describes.
                            if (!changed && so_far.received >= 4 * kMiB) {
                                c.change(folder);
                                changed = true;
                            }
                        });
        ASSERT_TRUE(changed);
        // The status went out before the change, so it stays 200. Ending short of the announced
        // length is the only way left to tell the client that the archive is not whole.
        EXPECT_EQ(saved.head.status, 200);
        EXPECT_LT(saved.received, saved.length()) << "the connection ended before the promised length";
        EXPECT_TRUE(wait_until([&] { return share.server.transfers().empty(); }));
        // Checked after the transfer has left the list, since an earlier look could pass just
        // because the server had not finished.
        EXPECT_TRUE(share.events.of_kind("down").empty());
    }
}

// The layout of more entries than the classic end record counts, assembled
// without a single file: every entry is empty, so headers are all there is.
TEST(ZipLayoutRead, SeventyThousandEntriesReadByEveryReader) {
    std::vector<zv_core::zip::Item> items;
    for (int i = 0; i < 70000; ++i) items.push_back({"many/" + std::to_string(i) + ".txt", 0, kNoteTime, {}});
    const zv_core::zip::Layout layout(items);
    std::string bytes;
    // The pieces go in the order of a real transfer, every local header with its descriptor first
    // and the central headers after all of them. With no data, the CRC of each entry is 0.
    for (std::size_t i = 0; i < layout.count(); ++i) bytes += layout.local_header(i) + layout.descriptor(i, 0);
    for (std::size_t i = 0; i < layout.count(); ++i) bytes += layout.central_header(i, 0);
    bytes += layout.end_records();
    // Stops here on a wrong length, as the readers would otherwise be handed a file whose offsets
    // do not fit.
    ASSERT_EQ(bytes.size(), layout.total_size());
    TempDir dir;
    write_file(dir / "many.zip", bytes);
    // There is no folder to compare with, so the readers are given the archive alone.
    const json report = read_back(dir / "many.zip");
    // This has to stop the test on a short list, because the next line reads the entry at index
    // 69999.
    ASSERT_EQ(report["entries"].size(), 70000u);
    EXPECT_EQ(report["entries"][69999]["name"], "many/69999.txt");
}

}  // namespace
