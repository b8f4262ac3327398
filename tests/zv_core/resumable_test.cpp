// Resumable uploads through real sockets: begun under an id the page
// chose, appended from the offset the server reports, named only when
// complete, kept a day when cut, and out of reach of every other pass code,
// share and connection.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

#include <nlohmann/json.hpp>

#include "file_setup.hpp"
#include "process_facts.hpp"
#include "resumable_calls.hpp"
#include "share_fixture.hpp"
#include "zv_core/text/text.hpp"
#include "wait_until.hpp"
#include "zv_core/server/part_files.hpp"
#include "zv_core/server/resumable_store.hpp"

namespace {

using namespace zv_test;
using nlohmann::json;

TEST(Resumable, CutUploadGoesOnFromItsOffsetAndIsNamedWhenComplete) {
    ShareFixture share;
    const std::string content = random_bytes(3 * 1048576 + 7, 5);

    const Response begun = begin(share, content.size(), "照片 1.jpg");
    ASSERT_EQ(begun.status, 201);
    EXPECT_EQ(begun.header("Location"), kUrl);
    EXPECT_EQ(begun.header("Upload-Offset"), "0");
    EXPECT_EQ(begun.header("Tus-Resumable"), "1.0.0");
    ASSERT_EQ(part_files(share.pool).size(), 1u);

    const Response first = patch(share, 0, std::string_view(content).substr(0, 1000));
    EXPECT_EQ(first.status, 204);
    EXPECT_EQ(first.header("Upload-Offset"), "1000");
    for (const Response* r : {&begun, &first})
        EXPECT_EQ(r->header("Tus-Extension"), "creation,creation-with-upload,termination") << r->status;

    // The connection breaks after 1.5 MB of a body announced as the rest.
    {
        RawClient cut = start_patch(share, 1000, content.size() - 1000, std::string_view(content).substr(1000, 1500000));
    }
    ASSERT_TRUE(offset_reaches(share, 1501000));
    const Response head = share.call("HEAD", kUrl, {}, kVersion);
    EXPECT_EQ(head.header("Upload-Length"), std::to_string(content.size()));
    EXPECT_EQ(head.header("Cache-Control"), "no-store");
    EXPECT_FALSE(fs::exists(share.pool / u8("照片 1.jpg"))) << "nothing is named before it is complete";
    EXPECT_TRUE(share.events.of_kind("err").empty()) << "a cut that can be resumed is no failure";

    const Response done = patch(share, 1501000, std::string_view(content).substr(1501000));
    ASSERT_EQ(done.status, 200);
    EXPECT_EQ(json::parse(done.body), json::parse(R"({"ok":true,"name":"照片 1.jpg","renamed":false})"));
    EXPECT_TRUE(read_file(share.pool / u8("照片 1.jpg")) == content);
    EXPECT_TRUE(part_files(share.pool).empty());
    const auto up = share.events.wait_for("up");
    ASSERT_TRUE(up);
    EXPECT_EQ(up->info, (nlohmann::ordered_json{{"ip", "127.0.0.1"},
                                            {"name", "照片 1.jpg"},
                                            {"size", content.size()},
                                            {"renamed", false}}));
    EXPECT_EQ(patch(share, content.size(), "").status, 404) << "a completed upload takes no more bytes";
}

// The beginning may bring the first bytes, or the whole file, in a body of
// the protocol's own type; the upload then goes on as after an append.
TEST(Resumable, TheBeginningMayBringTheFirstBytes) {
    ShareFixture share;
    write_file(share.pool / "taken.bin", "old");
    struct Case {
        std::string what, name, body, type;
        std::uint64_t length;
        int status;
        std::optional<std::uint64_t> held;  // the offset answered; none when absent
        std::string answer;                  // the JSON of a completed upload
    };
    const std::string chunk = "application/offset+octet-stream";
    const std::vector<Case> cases{
        {"the whole file", "whole.bin", "0123456789", chunk, 10, 201, 10,
         R"({"ok":true,"name":"whole.bin","renamed":false})"},
        {"the first bytes", "first.bin", "01234", chunk, 10, 201, 5, ""},
        {"an empty file", "空.bin", "", chunk, 0, 201, 0, R"({"ok":true,"name":"空.bin","renamed":false})"},
        {"a taken name", "taken.bin", "new", chunk, 3, 201, 3, R"({"ok":true,"name":"taken (1).bin","renamed":true})"},
        {"another type", "other.bin", "0123456789", "application/octet-stream", 10, 201, 0, ""},
        {"more than the file", "long.bin", "0123", chunk, 3, 413, std::nullopt, ""},
    };
    int next = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        char id[32];
        std::snprintf(id, sizeof id, "First-Bytes-%08d", next++);
        const std::string url = "/api/uploads/" + std::string(id);
        Fields fields = begin_fields(c.length, metadata(id, "", c.name));
        fields.emplace_back("Content-Type", c.type);
        RawClient client(share.port);
        client.send(request_text("POST", "/api/uploads", share.with_cookie(fields), c.body));
        const Response r = client.read();
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.header("Location"), url);
        EXPECT_EQ(r.header("Tus-Resumable"), "1.0.0");
        EXPECT_EQ(r.header("Upload-Offset"), c.held ? std::optional(std::to_string(*c.held)) : std::nullopt);
        if (!c.body.empty()) {
            EXPECT_TRUE(client.closed_by_server());
        }
        if (c.status == 201) {
            EXPECT_EQ(r.header("Tus-Extension"), "creation,creation-with-upload,termination");
        }
        if (c.answer.empty()) {
            // A refused body leaves the upload begun, with nothing in it.
            EXPECT_EQ(offset_of(share, url), c.status == 201 ? c.held : std::optional<std::uint64_t>(0));
            continue;
        }
        const json answer = json::parse(r.body);
        EXPECT_EQ(answer, json::parse(c.answer));
        EXPECT_EQ(read_file(share.pool / u8(answer.value("name", ""))), c.body);
        EXPECT_EQ(share.call("HEAD", url, {}, kVersion).header("Upload-Stored-Name"), zv_core::percent_encode(answer.value("name", ""), "-_.~"))
            << "a completed upload tells what it was stored as";
        const std::string stored = answer.value("name", "");
        EXPECT_TRUE(wait_until([&] {
            const auto ups = share.events.of_kind("up");
            return std::any_of(ups.begin(), ups.end(), [&](const Event& e) { return e.info.value("name", "") == stored; });
        }));
    }
    EXPECT_EQ(read_file(share.pool / "taken.bin"), "old");
    EXPECT_EQ(patch(share, 5, "56789", "/api/uploads/First-Bytes-00000001").status, 200);
    EXPECT_EQ(read_file(share.pool / "first.bin"), "0123456789");
    EXPECT_FALSE(fs::exists(share.pool / "other.bin"));
}

// An upload that holds bytes already tells its offset; whatever came along
// with the beginning is not taken.
TEST(Resumable, BeginningAgainTakesNoFirstBytes) {
    ShareFixture share;
    ASSERT_EQ(begin(share, 10, "a.bin").status, 201);
    ASSERT_EQ(patch(share, 0, "abcd").status, 204);
    Fields fields = begin_fields(10, metadata(kId, "", "a.bin"));
    fields.emplace_back("Content-Type", "application/offset+octet-stream");
    RawClient client(share.port);
    client.send(request_text("POST", "/api/uploads", share.with_cookie(fields), "XXXXXXXXXX"));
    const Response again = client.read();
    EXPECT_EQ(again.status, 201);
    EXPECT_EQ(again.header("Upload-Offset"), "4");
    EXPECT_EQ(again.body, "");
    EXPECT_TRUE(client.closed_by_server());
    EXPECT_EQ(read_file(part_files(share.pool).at(0)), "abcd");
    EXPECT_EQ(patch(share, 4, "efghij").status, 200);
    EXPECT_EQ(read_file(share.pool / "a.bin"), "abcdefghij");
}

// First bytes cut off on the way are kept like those of a cut append.
TEST(Resumable, ACutBeginningKeepsTheBytesThatArrived) {
    ShareFixture share;
    const std::string content = random_bytes(2 * 1048576, 8);
    {
        Fields fields = begin_fields(content.size(), metadata(kId, "", "cut.bin"));
        fields.emplace_back("Content-Type", "application/offset+octet-stream");
        fields.emplace_back("Content-Length", std::to_string(content.size()));
        RawClient cut(share.port);
        cut.send(request_text("POST", "/api/uploads", share.with_cookie(fields)));
        cut.send(std::string_view(content).substr(0, 1048576));
        ASSERT_TRUE(part_reaches(share, 1048576));
    }
    ASSERT_TRUE(offset_reaches(share, 1048576));
    EXPECT_EQ(patch(share, 1048576, std::string_view(content).substr(1048576)).status, 200);
    EXPECT_TRUE(read_file(share.pool / "cut.bin") == content);
}

TEST(Resumable, CompletedUploadNeverOverwritesAndEmptyFilesWork) {
    ShareFixture share;
    fs::create_directories(share.pool / u8("子資料夾"));
    write_file(share.pool / u8("子資料夾") / "a.txt", "first");
    ASSERT_EQ(begin(share, 6, "a.txt", "子資料夾").status, 201);
    const Response done = patch(share, 0, "second");
    EXPECT_EQ(json::parse(done.body), json::parse(R"({"ok":true,"name":"a (1).txt","renamed":true})"));
    EXPECT_EQ(read_file(share.pool / u8("子資料夾") / "a.txt"), "first");
    EXPECT_EQ(read_file(share.pool / u8("子資料夾") / "a (1).txt"), "second");

    const std::string empty_id = "EmptyEmptyEmptyEmpty";
    ASSERT_EQ(begin(share, 0, "空.txt", "", empty_id).status, 201);
    const Response empty = patch(share, 0, "", "/api/uploads/" + empty_id);
    EXPECT_EQ(empty.status, 200);
    EXPECT_EQ(read_file(share.pool / u8("空.txt")), "");
    EXPECT_TRUE(part_files(share.pool).empty());
}

// The answer of a completed upload may never reach the phone (the Wi-Fi
// dropped just then). Asking for the offset afterwards tells it what the
// file was stored as, so it is not sent a second time; beginning under the
// same id after that is not taken for the same upload either.
TEST(Resumable, ACompletedUploadTellsItsStoredNameWhenAskedAgain) {
    ShareFixture share;
    write_file(share.pool / u8("照片 1.jpg"), "older");
    ASSERT_EQ(begin(share, 5, "照片 1.jpg").status, 201);
    ASSERT_EQ(patch(share, 0, "newer").status, 200);

    const Response asked = share.call("HEAD", kUrl, {}, kVersion);
    EXPECT_EQ(asked.status, 200);
    EXPECT_EQ(asked.header("Upload-Offset"), "5");
    EXPECT_EQ(asked.header("Upload-Length"), "5");
    EXPECT_EQ(asked.header("Upload-Stored-Name"), "%E7%85%A7%E7%89%87%201%20%281%29.jpg");
    EXPECT_EQ(asked.header("Upload-Renamed"), "1");
    EXPECT_EQ(read_file(share.pool / u8("照片 1 (1).jpg")), "newer");

    // Only under its own pass code.
    share.server.set_token("Another-Code");
    EXPECT_EQ(offset_of(share), std::nullopt);
}

// A file of a picked folder names its folder below `dir` in the metadata's
// "path"; what is missing of it is made when the upload begins.
TEST(Resumable, AFileOfAPickedFolderGoesIntoItsFolder) {
    ShareFixture share;
    fs::create_directories(share.pool / "Trip");
    write_file(share.pool / "Trip" / "kept.txt", "kept");
    fs::create_directories(share.pool / u8("子資料夾"));
    struct Case {
        std::string dir, path, folder;  // the folder the file lands in, below the pool
    };
    const std::vector<Case> cases{
        {"", "Trip/Day 1", "Trip/Day 1"},
        {"子資料夾", "新/資料夾", "子資料夾/新/資料夾"},
        {"", "Trip\\Night", "Trip/Night"},
        {"", "a:b/c", "a_b/c"},
        {"Trip", "", "Trip"},
    };
    int next = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        char id[32];
        std::snprintf(id, sizeof id, "Picked-Folder-%08d", next++);
        const std::string url = "/api/uploads/" + std::string(id);
        const std::string meta = metadata(id, c.dir, "照片.jpg") + ",path " + zv_core::base64_encode(c.path);
        ASSERT_EQ(share.call("POST", "/api/uploads", {}, begin_fields(5, meta)).status, 201);
        EXPECT_EQ(share.call("POST", "/api/uploads", {}, begin_fields(5, meta)).status, 201) << "the same upload";
        const Response done = patch(share, 0, "photo", url);
        ASSERT_EQ(done.status, 200);
        EXPECT_EQ(json::parse(done.body)["name"], "照片.jpg");
        EXPECT_EQ(read_file(share.pool / u8(c.folder) / u8("照片.jpg")), "photo");
        const auto up = share.events.wait_for("up", next);
        ASSERT_TRUE(up);
        EXPECT_EQ(up->info["name"], "照片.jpg");
    }
    EXPECT_EQ(read_file(share.pool / "Trip" / "kept.txt"), "kept");
    EXPECT_TRUE(part_files(share.pool).empty());
}

TEST(Resumable, PickedFolderPathsThatAreRefused) {
    ShareFixture share;
    fs::create_directories(share.pool / "Trip");
    write_file(share.pool / "Notes", "a file");
    write_file(share.pool / "Trip" / "kept.txt", "kept");
    struct Case {
        std::string dir, path;
        int status;
        std::string error;
    };
    const std::string wrong = "檔名或資料夾不對";
    const std::vector<Case> cases{
        {"", "a//b", 400, wrong},
        {"", "/a", 400, wrong},
        {"", "a/", 400, wrong},
        {"", ".", 400, wrong},
        {"", "a/../b", 400, wrong},
        {"", "a/./b", 400, wrong},
        {"", "..", 400, wrong},
        {"Trip", "../..", 400, wrong},
        {"", "a/.git", 400, wrong},
        {"", "x.zvpart/a", 400, wrong},
        {"", "~$lock", 400, wrong},
        {"", "a/Desktop.ini", 400, wrong},
        {"nowhere", "a", 400, wrong},
        {"", "Notes/a", 409, "資料夾裡已經有同名的檔案「Notes」，沒有上傳"},
        {"", "Trip/kept.txt/a", 409, "資料夾裡已經有同名的檔案「kept.txt」，沒有上傳"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir + " | " + c.path);
        const std::string meta = metadata(kId, c.dir, "a.bin") + ",path " + zv_core::base64_encode(c.path);
        const Response r = share.call("POST", "/api/uploads", {}, begin_fields(5, meta));
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(json::parse(r.body), (json{{"error", c.error}}));
    }
    EXPECT_EQ(entries(share.pool), (std::vector<std::string>{"Notes", "Trip"})) << "no folder was made";
    EXPECT_EQ(entries(share.pool / "Trip"), std::vector<std::string>{"kept.txt"});
    EXPECT_EQ(read_file(share.pool / "Notes"), "a file");
    EXPECT_TRUE(part_files(share.dir.path()).empty());
    EXPECT_EQ(offset_of(share), std::nullopt);
}

// A folder that is a link counts where it leads: into a visible folder of
// the pool it is used, anywhere else nothing is made beyond it.
TEST(Resumable, PickedFolderLinksCountWhereTheyLead) {
    ShareFixture share;
    fs::create_directories(share.dir / "outside");
    fs::create_directories(share.pool / ".secret");
    fs::create_directories(share.pool / "Trip");
    if (!make_dir_link(share.dir / "outside", share.pool / "out")) GTEST_SKIP() << "no links here";
    ASSERT_TRUE(make_dir_link(share.pool / ".secret", share.pool / "shown"));
    ASSERT_TRUE(make_dir_link(share.pool / "Trip", share.pool / "alias"));
    for (const char* path : {"out/sub", "out", "shown/sub"}) {
        const std::string meta = metadata(kId, "", "a.bin") + ",path " + zv_core::base64_encode(path);
        EXPECT_EQ(share.call("POST", "/api/uploads", {}, begin_fields(1, meta)).status, 400) << path;
    }
    EXPECT_TRUE(fs::is_empty(share.dir / "outside"));
    EXPECT_TRUE(fs::is_empty(share.pool / ".secret"));

    const std::string meta = metadata(kId, "", "a.bin") + ",path " + zv_core::base64_encode("alias/sub");
    ASSERT_EQ(share.call("POST", "/api/uploads", {}, begin_fields(1, meta)).status, 201);
    EXPECT_EQ(patch(share, 0, "x").status, 200);
    EXPECT_EQ(read_file(share.pool / "Trip" / "sub" / "a.bin"), "x");
}

TEST(Resumable, BeginningAgainFindsTheSameUploadAndAnOtherUseOfTheIdIsRefused) {
    ShareFixture share;
    ASSERT_EQ(begin(share, 10, "a.bin").status, 201);
    ASSERT_EQ(patch(share, 0, "12345").status, 204);
    const Response again = begin(share, 10, "a.bin");
    EXPECT_EQ(again.status, 201);
    EXPECT_EQ(again.header("Upload-Offset"), "5");
    EXPECT_EQ(begin(share, 10, "b.bin").status, 409);
    EXPECT_EQ(begin(share, 11, "a.bin").status, 409);
    EXPECT_EQ(part_files(share.pool).size(), 1u);
}

TEST(Resumable, BeginningsThatAreRefused) {
    ShareFixture share;
    share.server.set_free_space([](const fs::path&) { return std::optional<std::uint64_t>(60 * 1048576); });
    const std::string ok_meta = metadata(kId, "", "a.bin");
    struct Case {
        std::string what;
        Fields fields;
        int status;
    };
    const std::vector<Case> cases{
        {"no version", {{"Upload-Length", "5"}, {"Upload-Metadata", ok_meta}}, 412},
        {"another version", {{"Tus-Resumable", "0.2.2"}, {"Upload-Length", "5"}, {"Upload-Metadata", ok_meta}}, 412},
        {"no length", {{"Tus-Resumable", "1.0.0"}, {"Upload-Metadata", ok_meta}}, 400},
        {"negative length", {{"Tus-Resumable", "1.0.0"}, {"Upload-Length", "-5"}, {"Upload-Metadata", ok_meta}}, 400},
        {"metadata not base64", begin_fields(5, "id !!!!,name YS5iaW4="), 400},
        {"repeated key", begin_fields(5, ok_meta + ",name Yi5iaW4="), 400},
        {"no id", begin_fields(5, "name YS5iaW4="), 400},
        {"short id (95 bits)", begin_fields(5, metadata("abcdefghijklmno", "", "a.bin")), 400},
        {"id with a slash", begin_fields(5, metadata("abcdefghijklmnop/q", "", "a.bin")), 400},
        {"id that is a path", begin_fields(5, metadata("../../../../etc/passwd", "", "a.bin")), 400},
        {"folder outside", begin_fields(5, metadata(kId, "..", "a.bin")), 400},
        {"missing folder", begin_fields(5, metadata(kId, "nowhere", "a.bin")), 400},
        {"empty name", begin_fields(5, metadata(kId, "", "")), 400},
        {"more than the free space", begin_fields(20 * 1048576, ok_meta), 507},
    };
    for (const Case& c : cases) {
        const Response r = share.call("POST", "/api/uploads", {}, c.fields);
        EXPECT_EQ(r.status, c.status) << c.what;
        if (r.status != 412 && r.header("Content-Type") == "application/json; charset=utf-8") {
            EXPECT_TRUE(json::parse(r.body).contains("error")) << c.what;
        }
    }
    EXPECT_TRUE(part_files(share.dir.path()).empty());
    EXPECT_EQ(offset_of(share), std::nullopt);
}

TEST(Resumable, AppendsThatAreRefusedLeaveTheUploadAsItWas) {
    ShareFixture share;
    ASSERT_EQ(begin(share, 10, "a.bin").status, 201);
    ASSERT_EQ(patch(share, 0, "abcd").status, 204);
    struct Case {
        std::string what;
        Fields fields;
        std::string body;
        int status;
    };
    const auto with = [](Fields fields, const std::string& name, const std::string& value) {
        for (auto& [n, v] : fields)
            if (n == name) v = value;
        return fields;
    };
    const std::vector<Case> cases{
        {"offset behind", patch_fields(2, 3), "xyz", 409},
        {"offset ahead", patch_fields(6, 3), "xyz", 409},
        {"offset beyond the length", patch_fields(11, 1), "z", 409},
        {"body beyond the length", patch_fields(4, 7), "1234567", 413},
        {"offset with a sign", with(patch_fields(4, 1), "Upload-Offset", "+4"), "z", 400},
        {"negative offset", with(patch_fields(4, 1), "Upload-Offset", "-4"), "z", 400},
        {"offset past 64 bits", with(patch_fields(4, 1), "Upload-Offset", "18446744073709551620"), "z", 400},
        {"offset with blanks inside", with(patch_fields(4, 1), "Upload-Offset", "4 4"), "z", 400},
        {"no offset", {{"Tus-Resumable", "1.0.0"}, {"Content-Type", "application/offset+octet-stream"}}, "z", 400},
        {"wrong type", with(patch_fields(4, 1), "Content-Type", "application/octet-stream"), "z", 415},
        {"no version", with(patch_fields(4, 1), "Tus-Resumable", "1.0"), "z", 412},
        {"chunked", {{"Tus-Resumable", "1.0.0"}, {"Upload-Offset", "4"}, {"Content-Type", "application/offset+octet-stream"},
                     {"Transfer-Encoding", "chunked"}}, "1\r\nz\r\n0\r\n\r\n", 411},
    };
    for (const Case& c : cases) {
        RawClient client(share.port);
        client.send(request_text("PATCH", kUrl, share.with_cookie(c.fields), c.body));
        const Response r = client.read();
        EXPECT_EQ(r.status, c.status) << c.what;
        if (c.status == 409) {
            EXPECT_EQ(r.header("Upload-Offset"), "4") << c.what;
        }
        EXPECT_TRUE(client.closed_by_server()) << c.what;
        EXPECT_EQ(offset_of(share), 4u) << c.what;
    }
    EXPECT_EQ(read_file(part_files(share.pool).at(0)), "abcd");
    EXPECT_EQ(patch(share, 4, "efghij").status, 200);
    EXPECT_EQ(read_file(share.pool / "a.bin"), "abcdefghij");
}

// A phone asks again only when its own connection died, which the PC may
// not see for minutes: the second append is refused without writing, and
// cuts the first, whose bytes then count and the rest completes the file.
TEST(Resumable, ASecondAppendIsRefusedAndCutsTheOneHoldingTheUpload) {
    ShareFixture share;
    const std::string content = random_bytes(2 * 1048576, 9);
    ASSERT_EQ(begin(share, content.size(), "twice.bin").status, 201);
    RawClient first = start_patch(share, 0, content.size(), std::string_view(content).substr(0, 1048576));
    // The second asks once the first is receiving.
    ASSERT_TRUE(part_reaches(share, 1048576));
    const Response second = patch(share, 0, content);
    EXPECT_EQ(second.status, 423);
    EXPECT_TRUE(first.closed_by_server());
    ASSERT_TRUE(offset_reaches(share, 1048576)) << "the first append's bytes count, the refused one wrote nothing";
    EXPECT_EQ(patch(share, 1048576, std::string_view(content).substr(1048576)).status, 200);
    EXPECT_TRUE(read_file(share.pool / "twice.bin") == content);
    EXPECT_EQ(share.events.of_kind("up").size(), 1u);
}

TEST(Resumable, OnlyTheCookieOfItsShareAndPassCodeReachesAnUpload) {
    ShareFixture share, other;
    ASSERT_EQ(begin(share, 10, "a.bin").status, 201);
    ASSERT_EQ(patch(share, 0, "abc").status, 204);

    // Without the cookie, every route is refused with the refusal page.
    for (const auto& [method, target] : std::vector<std::pair<std::string, std::string>>{
             {"POST", "/api/uploads"}, {"HEAD", kUrl}, {"PATCH", kUrl}, {"DELETE", kUrl}}) {
        Fields fields = patch_fields(3, 1);
        fields.emplace_back("Cookie", "zv=Wrong-Secret");
        const Response r = request(share.port, method, target, fields, method == "PATCH" ? "d" : "");
        EXPECT_EQ(r.status, 403) << method;
    }
    // The same id on another share is unknown there, whatever is asked.
    EXPECT_EQ(offset_of(other), std::nullopt);
    EXPECT_EQ(patch(other, 3, "d").status, 404);
    EXPECT_EQ(other.call("DELETE", kUrl, {}, kVersion).status, 404);
    EXPECT_EQ(offset_of(share), 3u);

    // A new pass code voids the upload, and its part file goes.
    share.token = "New-Secret-42";
    share.server.set_token(share.token);
    EXPECT_EQ(offset_of(share), std::nullopt);
    EXPECT_EQ(patch(share, 3, "d").status, 404);
    EXPECT_TRUE(part_files(share.pool).empty());
}

TEST(Resumable, CancelRemovesThePartFileAtOnceEvenDuringAnAppend) {
    ShareFixture share;
    ASSERT_EQ(begin(share, 10, "a.bin").status, 201);
    ASSERT_EQ(patch(share, 0, "abc").status, 204);
    const Response cancelled = share.call("DELETE", kUrl, {}, kVersion);
    EXPECT_EQ(cancelled.status, 204);
    EXPECT_EQ(cancelled.header("Tus-Extension"), "creation,creation-with-upload,termination");
    EXPECT_TRUE(part_files(share.pool).empty());
    EXPECT_EQ(offset_of(share), std::nullopt);
    const Response unknown = share.call("DELETE", kUrl, {}, kVersion);
    EXPECT_EQ(unknown.status, 404);
    EXPECT_FALSE(unknown.header("Tus-Extension"));

    const std::string content = random_bytes(2 * 1048576, 4);
    ASSERT_EQ(begin(share, content.size(), "b.bin").status, 201);
    // The append's connection stays open on the phone's side: the cancel
    // cuts it rather than wait for the rest of its body.
    RawClient held = start_patch(share, 0, content.size(), std::string_view(content).substr(0, 1048576));
    ASSERT_TRUE(part_reaches(share, 1048576));
    EXPECT_EQ(share.call("DELETE", kUrl, {}, kVersion).status, 204);
    EXPECT_TRUE(held.closed_by_server());
    EXPECT_TRUE(wait_until([&] { return part_files(share.pool).empty(); }));
    EXPECT_FALSE(fs::exists(share.pool / "b.bin"));
}

// The program quit (or the PC restarted) mid-upload and runs again with the
// same pass code: the page begins the upload again under its id and goes on
// from what the part file holds. Another id or pass code begins afresh.
TEST(Resumable, AnEarlierRunsPartFileIsTakenUpOnlyUnderTheSameIdAndPassCode) {
    ShareFixture share;
    const std::string content = random_bytes(3000, 11);
    ASSERT_EQ(begin(share, content.size(), "續傳.bin").status, 201);
    ASSERT_EQ(patch(share, 0, std::string_view(content).substr(0, 1200)).status, 204);
    share.server.stop();

    zv_test::EventLog events;
    zv_core::DropServer rerun(share.pool, share.token, false, events.receiver());
    const auto started = rerun.start("127.0.0.1", 0, 1);
    ASSERT_TRUE(started.ok()) << started.error;
    const auto call = [&](std::string_view method, const std::string& target, std::string_view body, Fields fields) {
        fields.emplace_back("Cookie", "zv=" + rerun.token());
        return request(started.port, method, target, fields, body);
    };
    const auto begin_again = [&](const std::string& id, std::string_view first_bytes = {}) {
        Fields fields = begin_fields(content.size(), metadata(id, "", "續傳.bin"));
        if (!first_bytes.empty()) fields.emplace_back("Content-Type", "application/offset+octet-stream");
        const Response r = call("POST", "/api/uploads", first_bytes, fields);
        EXPECT_EQ(r.status, 201);
        return r.header("Upload-Offset").value_or("none");
    };

    EXPECT_EQ(call("HEAD", kUrl, {}, kVersion).status, 404) << "a new run knows no upload by itself";
    const std::string other_id = "Another-Id_0123456789ab";
    EXPECT_EQ(begin_again(other_id), "0");
    EXPECT_EQ(call("DELETE", "/api/uploads/" + other_id, {}, kVersion).status, 204);
    rerun.set_token("Another-Pass-1");
    EXPECT_EQ(begin_again(kId), "0");
    EXPECT_EQ(call("DELETE", kUrl, {}, kVersion).status, 204);
    rerun.set_token(share.token);

    // The bytes it holds stay; what came along with the beginning is not
    // taken, and the page sends the rest from the offset.
    EXPECT_EQ(begin_again(kId, "not the bytes that follow"), "1200");
    const Response rest = call("PATCH", kUrl, std::string_view(content).substr(1200), patch_fields(1200, 1800));
    EXPECT_EQ(rest.status, 200);
    EXPECT_TRUE(read_file(share.pool / u8("續傳.bin")) == content);
    EXPECT_TRUE(part_files(share.pool).empty());
}

// A plain upload's leftover goes after ten quiet minutes; a resumable one's
// is kept for a day, for a later run to go on with.
TEST(Resumable, AKeptPartFileOutlastsTheLeftoverRuleForADay) {
    TempDir dir;
    const fs::path pool = dir / "pool";
    fs::create_directories(pool);
    // Counted after a first thread has come and gone, so that threads a
    // sanitizer's runtime starts along with the first one are in the count.
    std::thread([] {}).join();
    const std::size_t threads_before = thread_count();
    {
        // The earlier run, which quit after three bytes had arrived.
        const std::string token = "Tok3n-Secret";
        zv_core::DropServer earlier(pool, token);
        const auto started = earlier.start("127.0.0.1", 0, 1);
        ASSERT_TRUE(started.ok()) << started.error;
        const auto with_cookie = [&](Fields fields) {
            fields.emplace_back("Cookie", "zv=" + token);
            return fields;
        };
        ASSERT_EQ(request(started.port, "POST", "/api/uploads",
                          with_cookie(begin_fields(10, metadata(kId, "", "留著.bin"))))
                      .status,
                  201);
        ASSERT_EQ(request(started.port, "PATCH", kUrl, with_cookie(patch_fields(0, 3)), "abc").status, 204);
    }
    // Its connection threads end in their own time after the stop; until
    // then they hold the upload, and with it the part file.
    ASSERT_TRUE(wait_until([&] { return thread_count() <= threads_before; }));
    const fs::path plain = pool / "plain.jpg.0badf00d.zvpart";
    write_file(plain, "x");
    std::vector<fs::path> kept = part_files(pool);
    std::erase(kept, plain);
    ASSERT_EQ(kept.size(), 1u);

    // Both part files are made as old as a cut-off and a second more.
    const auto age = [&](std::chrono::seconds quiet) {
        const auto when = fs::file_time_type::clock::now() - quiet - std::chrono::seconds(1);
        for (const auto& part : part_files(pool)) fs::last_write_time(part, when);
    };
    age(zv_core::detail::STALE_PART_AGE);
    zv_core::detail::remove_stale_parts(pool);
    EXPECT_EQ(part_files(pool), kept);
    age(zv_core::detail::RESUMABLE_KEEP);
    zv_core::detail::remove_stale_parts(pool);
    EXPECT_TRUE(part_files(pool).empty());
}

TEST(Resumable, ACutUploadIsKeptADayThenRemoved) {
    ShareFixture share;
    double now = 1'000'000;
    share.server.set_clock([&now] { return now; });
    ASSERT_EQ(begin(share, 10, "a.bin").status, 201);
    ASSERT_EQ(patch(share, 0, "abc").status, 204);
    const fs::path part = part_files(share.pool).at(0);
    // Older than the clean-up of abandoned part files allows: a plain
    // upload into the folder must still leave it alone.
    fs::last_write_time(part, fs::file_time_type::clock::now() - std::chrono::hours(2));
    EXPECT_EQ(share.call("PUT", "/api/up?dir=&name=other.bin", "x").status, 200);
    EXPECT_TRUE(fs::exists(part));

    now += 24 * 3600;  // a day after the last append
    EXPECT_EQ(offset_of(share), 3u);
    now += 1;
    EXPECT_EQ(offset_of(share), std::nullopt);
    EXPECT_FALSE(fs::exists(part));
}

// Whoever held the old pass code keeps nothing: an append under way is cut,
// and every upload begun under it goes with its part file.
TEST(Resumable, ANewPassCodeEndsTheUploadsOfTheOldOne) {
    ShareFixture share;
    const std::string idle_id = "Idle-Upload_0123456789a";
    constexpr std::uint64_t kMiB = 1048576;
    ASSERT_EQ(begin(share, 3 * kMiB, "held.bin").status, 201);
    ASSERT_EQ(begin(share, 100, "idle.bin", "", idle_id).status, 201);
    // The first block is written; the append waits for the rest.
    RawClient held = start_patch(share, 0, 3 * kMiB, std::string(kMiB + 10, 'h'));
    ASSERT_TRUE(wait_until([&] {
        const auto parts = part_files(share.pool);
        return std::any_of(parts.begin(), parts.end(), [](const fs::path& p) { return fs::file_size(p) == kMiB; });
    }));
    share.server.set_token("Brand-New-Code");
    EXPECT_TRUE(held.closed_by_server());
    EXPECT_TRUE(wait_until([&] { return part_files(share.pool).empty(); }));
    EXPECT_EQ(offset_of(share), std::nullopt);
    EXPECT_EQ(offset_of(share, "/api/uploads/" + idle_id), std::nullopt);
}

// Several uploads that each fit can fill the disk together: what those
// under way still have to write counts when one begins.
TEST(Resumable, RoomCountsWhatUploadsUnderWayStillHaveToWrite) {
    ShareFixture share;
    constexpr std::uint64_t kMiB = 1048576;
    share.server.set_free_space([](const fs::path&) { return std::optional<std::uint64_t>(60 * kMiB); });
    const std::string other_id = "Other-Upload_0123456789";
    ASSERT_EQ(begin(share, 6 * kMiB, "a.bin").status, 201);
    const Response refused = begin(share, 6 * kMiB, "b.bin", "", other_id);
    EXPECT_EQ(refused.status, 507);
    EXPECT_EQ(json::parse(refused.body)["error"], "電腦的硬碟空間不夠（剩 60.0 MB）");
    // Bytes that arrived are on the disk (and in its free space) now.
    ASSERT_EQ(patch(share, 0, std::string(2 * kMiB, 'a')).status, 204);
    EXPECT_EQ(begin(share, 6 * kMiB, "b.bin", "", other_id).status, 201);
    // Asking again for an upload already counted is no new promise.
    EXPECT_EQ(begin(share, 6 * kMiB, "a.bin").status, 201);
}

// An append stops before a block would eat the reserve, keeps what it
// wrote and says so, and goes on once there is room again.
TEST(Resumable, AnAppendStopsBeforeTheReserveAndKeepsWhatArrived) {
    ShareFixture share;
    constexpr std::uint64_t kMiB = 1048576;
    std::atomic<int> asked{0};
    std::atomic<bool> room{false};
    // Asked when the upload begins, then before each block of the append.
    share.server.set_free_space([&](const fs::path&) {
        const bool full = ++asked > 2 && !room;
        return std::optional<std::uint64_t>(full ? 50 * kMiB + kMiB / 2 : 53 * kMiB);
    });
    const std::string content = random_bytes(2 * kMiB, 3);
    ASSERT_EQ(begin(share, content.size(), "big.bin").status, 201);
    const Response stopped = patch(share, 0, content);
    EXPECT_EQ(stopped.status, 507);
    EXPECT_EQ(stopped.header("Upload-Offset"), std::to_string(kMiB));
    EXPECT_EQ(json::parse(stopped.body)["error"], "電腦的硬碟空間不夠（剩 50.5 MB）");
    EXPECT_EQ(offset_of(share), kMiB);
    ASSERT_EQ(part_files(share.pool).size(), 1u);
    EXPECT_EQ(fs::file_size(part_files(share.pool)[0]), kMiB);
    ASSERT_TRUE(share.events.wait_for("err"));

    room = true;
    EXPECT_EQ(patch(share, kMiB, std::string_view(content).substr(kMiB)).status, 200);
    EXPECT_TRUE(read_file(share.pool / "big.bin") == content);
}

// Each open upload keeps a part file and is looked through when the next
// begins: one address, and the whole share, may keep only so many.
TEST(Resumable, OpenUploadsAreCappedPerAddressAndPerShare) {
    ShareFixture share;
    int next = 0;
    const auto begin_from = [&](const std::string& address) {
        char id[32];
        std::snprintf(id, sizeof id, "Capped-Upload-%08d", next++);
        RawClient client(share.port, address);
        client.send(request_text("POST", "/api/uploads",
                                 share.with_cookie(begin_fields(10, metadata(id, "", "c.bin"))), {}, true));
        return client.read();
    };
    for (std::size_t i = 0; i < zv_core::detail::MAX_OPEN_UPLOADS_PER_ADDRESS; ++i)
        ASSERT_EQ(begin_from("127.0.0.1").status, 201);
    const Response over = begin_from("127.0.0.1");
    EXPECT_EQ(over.status, 429);
    EXPECT_EQ(over.raw_head.substr(0, over.raw_head.find("\r\n")), "HTTP/1.1 429 Too Many Requests");
    std::size_t open = zv_core::detail::MAX_OPEN_UPLOADS_PER_ADDRESS;
    for (int host = 2; open < zv_core::detail::MAX_OPEN_UPLOADS; ++host) {
        const std::string address = "127.0.0." + std::to_string(host);
        for (std::size_t i = 0; i < zv_core::detail::MAX_OPEN_UPLOADS_PER_ADDRESS; ++i, ++open)
            ASSERT_EQ(begin_from(address).status, 201) << address;
    }
    EXPECT_EQ(begin_from("127.0.0.200").status, 429);
}

// Every answer of the upload protocol names its status in words.
TEST(Resumable, AnswersCarryTheirReasonPhrases) {
    ShareFixture share;
    const auto status_line = [](const Response& r) { return r.raw_head.substr(0, r.raw_head.find("\r\n")); };
    EXPECT_EQ(status_line(begin(share, 20, "r.bin")), "HTTP/1.1 201 Created");
    EXPECT_EQ(status_line(patch(share, 0, "0123456789")), "HTTP/1.1 204 No Content");
    EXPECT_EQ(status_line(patch(share, 0, "0123456789")), "HTTP/1.1 409 Conflict");
    EXPECT_EQ(status_line(patch(share, 10, std::string(11, 'x'))), "HTTP/1.1 413 Content Too Large");
    EXPECT_EQ(status_line(share.call("HEAD", kUrl)), "HTTP/1.1 412 Precondition Failed");
}

TEST(Resumable, PathsThatAreNoUploadIdAreNotServed) {
    ShareFixture share;
    for (const std::string target :
         {"/api/uploads/short", "/api/uploads/..%2F..%2Fsecret.txt", "/api/uploads/abcdefghijklmnopq/r",
          "/api/uploads/", "/api/uploadsabcdefghijklmnopqrs"}) {
        EXPECT_EQ(share.call("HEAD", target, {}, kVersion).status, 404) << target;
        RawClient client(share.port);
        client.send(request_text("PATCH", target, share.with_cookie(patch_fields(0, 1)), "z"));
        EXPECT_EQ(client.read().status, 404) << target;
        EXPECT_TRUE(client.closed_by_server()) << target;
    }
}

}  // namespace
