// One hidden rule for every route: an entry that is hidden, or lies under
// a hidden folder, or is reached through one, does not exist for phones.
#include <gtest/gtest.h>

#include "file_setup.hpp"
#include "share_fixture.hpp"
#include "wait_until.hpp"

namespace {

using namespace zv_test;
using json = nlohmann::json;

// The base class is constructed first, so the pool folder is there when these files are written.
// They cover a dot folder, a dot file, the ~$ prefix and Thumbs.db; cat.jpg is the visible
// counterpart.
struct HiddenPool : ShareFixture {
    HiddenPool() : ShareFixture(true) {
        write_file(pool / ".secret" / "id_rsa", "KEY");
        write_file(pool / ".env", "PASSWORD=1");
        write_file(pool / "~$draft.docx", "lock");
        write_file(pool / "pics" / "Thumbs.db", "cache");
        write_file(pool / "pics" / "cat.jpg", "meow");
    }
};

// Targets are also sent percent-encoded and with %5C as the separator, so the rule has to hold for
// the decoded path. An upload into a hidden folder answers 400, where the other routes answer 404.
TEST(HiddenPaths, EveryRouteTreatsHiddenEntriesAsMissing) {
    HiddenPool share;
    const struct {
        std::string method, target;
        int status;
    } cases[] = {
        {"GET", "/f/.secret/id_rsa", 404},
        {"GET", "/f/.secret%5Cid_rsa", 404},
        {"GET", "/f/%2Eenv", 404},
        {"GET", "/f/.env?dl=1", 404},
        {"GET", "/f/~$draft.docx", 404},
        {"GET", "/f/pics/Thumbs.db", 404},
        {"GET", "/api/list?dir=.secret", 404},
        {"GET", "/api/list?dir=%2F.secret%2F", 404},
        {"PUT", "/api/up?dir=.secret&name=planted.txt", 400},
        {"POST", "/api/del?path=.env", 404},
        {"POST", "/api/del?path=.secret/id_rsa", 404},
        {"POST", "/api/del?path=pics%5CThumbs.db", 404},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method + " " + c.target);
        EXPECT_EQ(share.call(c.method, c.target, c.method == "PUT" ? "data" : "").status, c.status);
    }
    // A status alone does not prove that nothing happened, so the disk and the event list are
    // checked too.
    EXPECT_EQ(read_file(share.pool / ".secret" / "id_rsa"), "KEY");
    EXPECT_EQ(read_file(share.pool / ".env"), "PASSWORD=1");
    EXPECT_EQ(read_file(share.pool / "pics" / "Thumbs.db"), "cache");
    EXPECT_FALSE(fs::exists(share.pool / ".secret" / "planted.txt"));
    EXPECT_TRUE(share.events.of_kind("del").empty());
    // Without this check, a server that answered 404 to everything would pass the table above.
    EXPECT_EQ(share.get("/f/pics/cat.jpg").body, "meow") << "visible entries are served as before";
}

// The name keys is not hidden itself, so checking the requested path alone would let these
// through; the folder the link leads to has to count.
TEST(HiddenPaths, LinkToAHiddenFolderLeadsNowhere) {
    HiddenPool share;
    if (!make_dir_link(share.pool / ".secret", share.pool / "keys")) GTEST_SKIP() << "no links on this system";
    EXPECT_EQ(share.get("/f/keys/id_rsa").status, 404);
    EXPECT_EQ(share.get("/api/list?dir=keys").status, 404);
    EXPECT_EQ(share.call("POST", "/api/del?path=keys/id_rsa").status, 404);
    EXPECT_TRUE(fs::exists(share.pool / ".secret" / "id_rsa"));
}

// A phone that may delete must not be able to destroy an upload that is
// still arriving by naming its part file.
TEST(HiddenPaths, LivePartFileCannotBeDeletedOrRead) {
    HiddenPool share;
    RawClient uploader(share.port);
    // Announces 2000 bytes but only half follow, which keeps the upload unfinished while the part
    // file is looked up.
    uploader.send(request_text("PUT", "/api/up?dir=&name=movie.mp4", share.with_cookie({{"Content-Length", "2000"}})));
    uploader.send(std::string(1000, 'm'));
    std::string part;
    // The part file's name is not known here, so the pool is polled for its suffix. This must be
    // an ASSERT: with an empty name the requests below would not address the part file at all.
    ASSERT_TRUE(wait_until([&] {
        for (const auto& name : entries(share.pool))
            if (name.ends_with(".zvpart")) part = name;
        return !part.empty();
    }));
    EXPECT_EQ(share.call("POST", "/api/del?path=" + part).status, 404);
    EXPECT_EQ(share.get("/f/" + part).status, 404);
    // The second half completes the upload; 2000 intact bytes show that the refused delete did not
    // disturb it.
    uploader.send(std::string(1000, 'm'));
    EXPECT_EQ(uploader.read().status, 200);
    EXPECT_EQ(read_file(share.pool / "movie.mp4"), std::string(2000, 'm'));
}

TEST(HiddenPaths, UploadUnderAHiddenLookingNameIsStoredVisibly) {
    // Uses the plain fixture, not HiddenPool, so that the listing holds just the three uploads.
    ShareFixture share;
    const struct {
        std::string name, stored;
    } cases[] = {
        {".env", "_.env"},
        {"~$notes.docx", "_~$notes.docx"},
        {"desktop.ini", "_desktop.ini"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Response r = share.call("PUT", "/api/up?dir=&name=" + c.name, "x");
        ASSERT_EQ(r.status, 200);
        EXPECT_EQ(json::parse(r.body)["name"], c.stored);
    }
    const json listing = json::parse(share.get("/api/list").body);
    std::vector<std::string> listed;
    for (const auto& f : listing["files"]) listed.push_back(f["name"]);
    // Sorting makes the comparison independent of the listing's order. After the shared
    // underscore, '.' sorts before 'd' and 'd' before '~', which gives the expected sequence.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"_.env", "_desktop.ini", "_~$notes.docx"}));
}

}  // namespace
