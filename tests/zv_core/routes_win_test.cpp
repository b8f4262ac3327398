// The routes on Windows: an entry with the hidden attribute is neither
// listed nor sent, whatever the case of the name a phone sends.
#include <gtest/gtest.h>

#include <windows.h>

#include <nlohmann/json.hpp>

#include "share_fixture.hpp"

namespace {

using namespace zv_test;
using nlohmann::json;

TEST(HiddenAttribute, EntryIsNeitherListedNorSent) {
    ShareFixture share;
    write_file(share.pool / "shown.txt", "x");
    write_file(share.pool / "sub" / "private.txt", "private");
    ASSERT_TRUE(::SetFileAttributesW((share.pool / "sub" / "private.txt").c_str(), FILE_ATTRIBUTE_HIDDEN));

    EXPECT_EQ(json::parse(share.get("/api/list?dir=sub").body)["files"], json::array());
    EXPECT_EQ(share.get("/f/sub/private.txt").status, 404);
    EXPECT_EQ(share.get("/f/sub/PRIVATE.TXT?dl=1").status, 404);
    EXPECT_EQ(share.get("/f/shown.txt").body, "x");
}

}  // namespace
