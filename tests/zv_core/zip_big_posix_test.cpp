// An archive past 4 GiB: a sparse file just over it, with marks near its
// start and beyond 4 GiB, and a small file whose header lies past 4 GiB,
// so sizes and an offset need the ZIP64 fields. Read back by all three
// readers; it moves the whole size several times over, so it lives in the
// program the sanitizer runs leave out.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "share_fixture.hpp"
#include "zip_readers.hpp"

namespace {

using namespace zv_test;

TEST(ZipHuge, ASparseFileOver4GiBReadByEveryReader) {
    ShareFixture share;
    const std::uint64_t size = (std::uint64_t{4} << 30) + 4099;
    make_sparse(share.pool / "huge" / "big.bin", size,
                {{100, "NEAR THE START"}, {(std::uint64_t{4} << 30) + 1000, "PAST 4 GIB"}});
    write_file(share.pool / "huge" / "tail.txt", "after the big one");
    TempDir downloads;
    const fs::path archive = downloads / "huge.zip";
    const Saved saved =
        save_answer(share.port, request_text("GET", "/api/zip?dir=huge", share.with_cookie(), {}, true), archive);
    ASSERT_EQ(saved.head.status, 200);
    ASSERT_EQ(saved.received, saved.length());

    const nlohmann::json report = read_back(archive, share.pool / "huge");
    EXPECT_EQ(names_of(report), (std::vector<std::string>{"big.bin", "tail.txt"}));
    expect_all_same(report);
    const auto& entries = report.value("entries", nlohmann::json::array());
    const auto big = std::find_if(entries.begin(), entries.end(), [](const auto& e) { return e["name"] == "big.bin"; });
    ASSERT_NE(big, entries.end());
    EXPECT_EQ((*big)["size"], size);
    const auto down = share.events.wait_for("down");
    ASSERT_TRUE(down);
    EXPECT_EQ(down->info["size"], saved.length());
}

}  // namespace
