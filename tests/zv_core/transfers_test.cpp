// The transfers a share lists while phones move files: who, which file,
// how far, and gone once the request ends.
#include <gtest/gtest.h>

#include <fstream>

#include "resumable_calls.hpp"
#include "share_fixture.hpp"
#include "wait_until.hpp"
#include "zv_core/server/limits.hpp"

namespace {

using namespace zv_test;
using zv_core::TransferInfo;

std::optional<TransferInfo> only_transfer(const ShareFixture& share) {
    const auto listed = share.server.transfers();
    if (listed.size() != 1) return std::nullopt;
    return listed.front();
}

TEST(Transfers, AnUploadIsListedWithItsProgressUntilItEnds) {
    ShareFixture share;
    share.server.set_clock([] { return 5000.0; });
    RawClient phone(share.port);
    phone.send(request_text("PUT", "/api/up?dir=&name=live.jpg", share.with_cookie({{"Content-Length", std::to_string(2 * zv_core::CHUNK)}})));
    // Bytes are counted as each block is written: a little more than one.
    const std::uint64_t sent = zv_core::CHUNK + 700;
    phone.send(std::string(sent, 'x'));
    std::optional<TransferInfo> seen;
    ASSERT_TRUE(wait_until([&] { return (seen = only_transfer(share)) && seen->done == zv_core::CHUNK; }));
    EXPECT_EQ(seen->ip, "127.0.0.1");
    EXPECT_EQ(seen->name, "live.jpg");
    EXPECT_TRUE(seen->upload);
    EXPECT_EQ(seen->total, 2 * zv_core::CHUNK);
    EXPECT_EQ(seen->first, 0u);
    EXPECT_EQ(seen->started, 5000.0);

    phone.send(std::string(2 * zv_core::CHUNK - sent, 'x'));
    EXPECT_EQ(phone.read().status, 200);
    EXPECT_TRUE(wait_until([&] { return share.server.transfers().empty(); }));
}

// A resumed upload counts from where it goes on, so its progress is the
// whole file's.
TEST(Transfers, AResumedUploadCountsFromItsOffset) {
    ShareFixture share;
    const std::uint64_t total = 3 * zv_core::CHUNK;
    ASSERT_EQ(begin(share, total, "big.mov").status, 201);
    ASSERT_EQ(patch(share, 0, std::string(1000, 'a')).status, 204);
    RawClient phone = start_patch(share, 1000, total - 1000, std::string(zv_core::CHUNK + 5, 'b'));
    std::optional<TransferInfo> seen;
    ASSERT_TRUE(wait_until([&] { return (seen = only_transfer(share)) && seen->done == 1000 + zv_core::CHUNK; }));
    EXPECT_EQ(seen->name, "big.mov");
    EXPECT_EQ(seen->first, 1000u);
    EXPECT_EQ(seen->total, total);
}

// A download the phone stops reading stays listed part-way; a cut
// connection takes it off the list.
TEST(Transfers, ADownloadIsListedUntilTheConnectionEnds) {
    ShareFixture share;
    const std::uint64_t size = 64ull << 20;
    {
        std::ofstream big(share.pool / "film.mp4", std::ios::binary);
        big.seekp(static_cast<std::streamoff>(size - 1));
        big.put('x');
    }
    std::optional<RawClient> phone(std::in_place, share.port);
    phone->send(request_text("GET", "/f/film.mp4?dl=1", share.with_cookie()));
    phone->drop(3 * zv_core::CHUNK);
    std::optional<TransferInfo> seen;
    ASSERT_TRUE(wait_until([&] { return (seen = only_transfer(share)) && seen->done >= 3 * zv_core::CHUNK; }));
    EXPECT_FALSE(seen->upload);
    EXPECT_EQ(seen->name, "film.mp4");
    EXPECT_EQ(seen->total, size);
    EXPECT_LT(seen->done, size) << "the phone reads nothing, so the socket's buffers hold the rest back";

    phone.reset();
    EXPECT_TRUE(wait_until([&] { return share.server.transfers().empty(); }));
}

}  // namespace
