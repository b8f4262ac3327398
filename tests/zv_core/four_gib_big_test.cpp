// Files past 4 GiB, where a 32-bit offset or size anywhere on the way would
// wrap: a resumable upload of real bytes whose second append starts beyond
// 4 GiB, and downloads of a sparse file by ranges beyond it. These move
// gigabytes, so they are a program of their own that the sanitizer runs
// leave out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "resumable_calls.hpp"
#include "share_fixture.hpp"

namespace {

using namespace zv_test;

constexpr std::uint64_t kFourGiB = std::uint64_t{1} << 32;
constexpr std::uint64_t kBlock = 1048576;

// The generated upload: every 1 MiB block is the same random bytes with the
// block's number in its first eight, so bytes that land anywhere else than
// where they were sent, 4 GiB off included, do not match.
class Pattern {
public:
    // `count` bytes of it from `first`.
    std::string bytes(std::uint64_t first, std::uint64_t count) const {
        std::string out;
        out.reserve(static_cast<std::size_t>(count));
        while (count > 0) {
            const std::uint64_t number = first / kBlock;
            std::string block = base_;
            for (int i = 0; i < 8; ++i) block[i] = static_cast<char>(number >> (8 * i));
            const std::uint64_t at = first % kBlock;
            const std::uint64_t step = std::min(count, kBlock - at);
            out.append(block, static_cast<std::size_t>(at), static_cast<std::size_t>(step));
            first += step;
            count -= step;
        }
        return out;
    }

private:
    std::string base_ = random_bytes(kBlock, 42);
};

// Sends an append of the pattern's bytes [first, first + count) a block at
// a time and reads the answer.
Response append(const ShareFixture& share, const Pattern& pattern, std::uint64_t first, std::uint64_t count) {
    RawClient client(share.port);
    client.send(request_text("PATCH", kUrl, share.with_cookie(patch_fields(first, count))));
    for (std::uint64_t sent = 0; sent < count; sent += kBlock)
        client.send(pattern.bytes(first + sent, std::min(kBlock, count - sent)));
    return client.read();
}

TEST(PastFourGiB, AResumableUploadAppendsBeyondFourGiB) {
    ShareFixture share;
    const Pattern pattern;
    const std::uint64_t total = 5 * (kFourGiB / 4) + 13;
    const std::uint64_t first_part = kFourGiB + 12345;
    ASSERT_EQ(begin(share, total, "big.bin").status, 201);

    const Response first = append(share, pattern, 0, first_part);
    ASSERT_EQ(first.status, 204);
    EXPECT_EQ(first.header("Upload-Offset"), std::to_string(first_part));
    const Response head = share.call("HEAD", kUrl, {}, kVersion);
    EXPECT_EQ(head.header("Upload-Offset"), std::to_string(first_part));
    EXPECT_EQ(head.header("Upload-Length"), std::to_string(total));

    const Response done = append(share, pattern, first_part, total - first_part);
    ASSERT_EQ(done.status, 200);
    EXPECT_EQ(nlohmann::json::parse(done.body)["name"], "big.bin");
    EXPECT_EQ(fs::file_size(share.pool / "big.bin"), total);
    const auto up = share.events.wait_for("up");
    ASSERT_TRUE(up);
    EXPECT_EQ(up->info["size"], total);

    const Response whole = share.call("HEAD", "/f/big.bin");
    EXPECT_EQ(whole.status, 200);
    EXPECT_EQ(whole.header("Content-Length"), std::to_string(total));
    // Across 4 GiB, across the two appends, and the end.
    for (const std::uint64_t from : {kFourGiB - 100, first_part - 50, total - 1000}) {
        SCOPED_TRACE(from);
        const std::uint64_t last = std::min(from + 199, total - 1);
        const Response r = share.get("/f/big.bin?dl=1",
                                     {{"Range", "bytes=" + std::to_string(from) + "-" + std::to_string(last)}});
        ASSERT_EQ(r.status, 206);
        EXPECT_EQ(r.header("Content-Range"),
                  "bytes " + std::to_string(from) + "-" + std::to_string(last) + "/" + std::to_string(total));
        EXPECT_TRUE(r.body == pattern.bytes(from, last - from + 1));
    }
}

TEST(PastFourGiB, ASparseFileDownloadsByRangesBeyondFourGiB) {
    ShareFixture share;
    const std::uint64_t size = 5 * (kFourGiB / 4) + 3;
    const fs::path path = share.pool / "sparse.bin";
    struct Mark {
        std::uint64_t at;
        std::string text;
    };
    const std::vector<Mark> marks{{kFourGiB - 3, "ACROSS"}, {kFourGiB + 4096, "BEYOND"}, {size - 4, "END!"}};
    {
        std::ofstream create(path, std::ios::binary);
    }
    fs::resize_file(path, size);
    {
        std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
        for (const Mark& m : marks) {
            out.seekp(static_cast<std::streamoff>(m.at));
            out.write(m.text.data(), static_cast<std::streamsize>(m.text.size()));
        }
        ASSERT_TRUE(out.good());
    }

    const Response head = share.call("HEAD", "/f/sparse.bin?dl=1");
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.header("Content-Length"), std::to_string(size));
    const std::string tag = head.header("ETag").value_or("none");

    struct Case {
        std::string range;
        std::uint64_t first, last;
        std::string body;  // empty: zeros but for the mark at the start
    };
    const std::vector<Case> cases{
        {"bytes=4294967293-4294967298", kFourGiB - 3, kFourGiB + 2, "ACROSS"},
        {"bytes=4294971392-4294971397", kFourGiB + 4096, kFourGiB + 4101, "BEYOND"},
        {"bytes=-4", size - 4, size - 1, "END!"},
        {"bytes=5368709119-", size - 4, size - 1, "END!"},
        // More than one block of the sending loop, all beyond 4 GiB.
        {"bytes=4294971392-4299165695", kFourGiB + 4096, kFourGiB + 4096 + 4 * kBlock - 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        // As a phone resuming a download: only of the version it holds.
        const Response r = share.get("/f/sparse.bin?dl=1", {{"Range", c.range}, {"If-Range", tag}});
        ASSERT_EQ(r.status, 206);
        EXPECT_EQ(r.header("Content-Length"), std::to_string(c.last - c.first + 1));
        EXPECT_EQ(r.header("Content-Range"), "bytes " + std::to_string(c.first) + "-" + std::to_string(c.last) + "/" +
                                                 std::to_string(size));
        std::string expected = c.body;
        if (expected.empty()) {
            expected.assign(static_cast<std::size_t>(c.last - c.first + 1), '\0');
            expected.replace(0, 6, "BEYOND");
        }
        EXPECT_TRUE(r.body == expected);
    }
}

}  // namespace
