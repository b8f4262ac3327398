// A part file that is not the program's own: anyone else who can write to a
// shared folder could put a link to a file elsewhere, a second name of one,
// a pipe or a file of their own in its place. An upload never writes
// through any of them, never hangs on them, and never takes one up as the
// bytes an earlier run kept.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "resumable_calls.hpp"
#include "share_fixture.hpp"
#include "zv_core/server/part_files.hpp"

namespace {

using namespace zv_test;

struct Planted {
    const char* what;
    // Puts something in the part file's place; `outside` is a file beside
    // the pool that must never change.
    std::function<void(const fs::path& part, const fs::path& outside)> plant;
    bool needs_root = false;
};

const std::vector<Planted>& plantings() {
    static const std::vector<Planted> all{
        {"link to a file elsewhere", [](const fs::path& part, const fs::path& outside) { fs::create_symlink(outside, part); }},
        {"second name of a file elsewhere",
         [](const fs::path& part, const fs::path& outside) { fs::create_hard_link(outside, part); }},
        {"pipe", [](const fs::path& part, const fs::path&) { ASSERT_EQ(::mkfifo(part.c_str(), 0666), 0); }},
        {"another user's file",
         [](const fs::path& part, const fs::path&) {
             write_file(part, std::string(100, 'x'));
             ASSERT_EQ(::chown(part.c_str(), 65534, 65534), 0);
         },
         true},
    };
    return all;
}

const std::string kOutside = "the secret beside the pool";

TEST(PartFiles, AnAppendNeverWritesThroughWhatWasPutInThePartFilesPlace) {
    for (const Planted& planted : plantings()) {
        SCOPED_TRACE(planted.what);
        if (planted.needs_root && ::geteuid() != 0) continue;  // only root can give a file away
        ShareFixture share;
        const fs::path outside = share.dir / "outside.txt";
        write_file(outside, kOutside);
        ASSERT_EQ(begin(share, 20, "a.bin").status, 201);
        ASSERT_EQ(patch(share, 0, "0123456789").status, 204);
        const auto parts = part_files(share.pool);
        ASSERT_EQ(parts.size(), 1u);
        fs::remove(parts[0]);
        planted.plant(parts[0], outside);

        const Response refused = patch(share, 10, "abcdefghij");
        EXPECT_EQ(refused.status, 500);
        EXPECT_EQ(read_file(outside), kOutside);
        EXPECT_FALSE(fs::exists(share.pool / "a.bin"));

        // The upload begins again from nothing, in a part file of its own.
        EXPECT_EQ(offset_of(share), std::nullopt);
        const Response again = begin(share, 20, "a.bin");
        EXPECT_EQ(again.status, 201);
        EXPECT_EQ(again.header("Upload-Offset"), "0");
        EXPECT_EQ(patch(share, 0, "0123456789abcdefghij").status, 200);
        EXPECT_EQ(read_file(share.pool / "a.bin"), "0123456789abcdefghij");
        EXPECT_EQ(read_file(outside), kOutside);
    }
}

// What lies under a kept part file's name when an upload begins is taken up
// only when it is the program's own plain file.
TEST(PartFiles, OnlyOurOwnPlainFileIsTakenUpAsAnEarlierRunsBytes) {
    for (const Planted& planted : plantings()) {
        SCOPED_TRACE(planted.what);
        if (planted.needs_root && ::geteuid() != 0) continue;
        ShareFixture share;
        const fs::path outside = share.dir / "outside.txt";
        write_file(outside, kOutside);
        const fs::path part = share.pool / zv_core::detail::kept_part_name("a.bin", share.token, kId);
        planted.plant(part, outside);

        const Response begun = begin(share, 40, "a.bin");
        EXPECT_EQ(begun.status, 201);
        EXPECT_EQ(begun.header("Upload-Offset"), "0");
        EXPECT_EQ(patch(share, 0, std::string(40, 'u')).status, 200);
        EXPECT_EQ(read_file(outside), kOutside);
        EXPECT_EQ(read_file(share.pool / "a.bin"), std::string(40, 'u'));
    }
}

}  // namespace
