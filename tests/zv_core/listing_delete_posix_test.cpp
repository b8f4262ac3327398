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

TEST(Listing, InvalidUtf8NameKeepsTheJsonValid) {
    ShareFixture share;
    write_file(share.pool / std::string("bad\xff\xfe name.txt"), "x");
    write_file(share.pool / "quote\" <b>&.txt", "x");
    const Response r = share.get("/api/list");
    ASSERT_EQ(r.status, 200);
    const json j = json::parse(r.body);
    std::vector<std::string> names;
    for (const auto& f : j["files"]) names.push_back(f["name"]);
    EXPECT_NE(std::find(names.begin(), names.end(), "quote\" <b>&.txt"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "bad\xEF\xBF\xBD\xEF\xBF\xBD name.txt"), names.end());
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
