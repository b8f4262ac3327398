// The listing and deletion routes on POSIX systems: names that are not
// UTF-8 or hold characters Windows refuses, and the freedesktop trash.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "scoped_env.hpp"
#include "share_fixture.hpp"

namespace {

using namespace zv_test;
using nlohmann::json;

// Linux takes any bytes in a name. A name the phone cannot send back (not
// UTF-8, or with a character that separates or is refused in paths) would
// be listed and then never found: it is left out, and the JSON stays valid.
TEST(Listing, NamesAPhoneCannotNameBackAreLeftOut) {
    ShareFixture share;
    write_file(share.pool / std::string("bad\xff\xfe name.txt"), "x");
    write_file(share.pool / "a:b.txt", "x");
    write_file(share.pool / "back\\slash.txt", "x");
    fs::create_directories(share.pool / std::string("dir\xff"));
    write_file(share.pool / "quote\" <b>&.txt", "x");
    const Response r = share.get("/api/list");
    ASSERT_EQ(r.status, 200);
    const json j = json::parse(r.body);
    std::vector<std::string> names;
    for (const auto& f : j["files"]) names.push_back(f["name"]);
    EXPECT_EQ(names, std::vector<std::string>{"quote\" <b>&.txt"});
    EXPECT_TRUE(j["dirs"].empty());
    EXPECT_EQ(share.get("/f/quote%22%20%3Cb%3E%26.txt").body, "x");
}

// The real recycle bin: the freedesktop trash under XDG_DATA_HOME.
TEST(Delete, RealTrashReceivesTheFile) {
    TempDir data;
    const ScopedEnv data_home("XDG_DATA_HOME", data.path().string());
    ShareFixture share(true);
    write_file(share.pool / u8("要刪的.txt"), "bye");
    const Response r = share.call("POST", "/api/del?path=%E8%A6%81%E5%88%AA%E7%9A%84.txt");
    EXPECT_EQ(r.status, 200);
    EXPECT_FALSE(fs::exists(share.pool / u8("要刪的.txt")));
    EXPECT_EQ(read_file(data.path() / "Trash" / "files" / u8("要刪的.txt")), "bye");
    EXPECT_TRUE(fs::exists(data.path() / "Trash" / "info" / u8("要刪的.txt.trashinfo")));
}

}  // namespace
