// The archive route on every system, the Windows file leaves included:
// each file's bytes where its local header says they start, followed by
// the descriptor with their CRC, and the archive exactly as long as
// promised. The full reading by independent readers is in
// zip_posix_test.cpp, where those readers exist.
#include <gtest/gtest.h>

#include "share_fixture.hpp"
#include "zip_fields.hpp"
#include "zv_core/server/crc32.hpp"

namespace {

using namespace zv_test;

TEST(ZipRoute, EachFilesBytesFollowItsHeaderWithTheirCrc) {
    ShareFixture share;
    const std::string content = random_bytes(2 * 1048576 + 5, 11);  // three blocks
    write_file(share.pool / "d" / "a.bin", content);
    fs::create_directories(share.pool / "d" / "e");
    const Response r = share.get("/api/zip?dir=d");
    ASSERT_EQ(r.status, 200);
    ASSERT_EQ(r.header("Content-Length"), std::to_string(r.body.size()));

    const std::string& zip = r.body;
    ASSERT_EQ(zip_field(zip, 0, 4), 0x04034b50u);
    const std::size_t name_length = zip_field(zip, 26, 2);
    EXPECT_EQ(zip.substr(30, name_length), "a.bin");
    const std::size_t data = 30 + name_length + zip_field(zip, 28, 2);
    ASSERT_TRUE(zip.compare(data, content.size(), content) == 0);
    zv_core::Crc32 crc;
    crc.update(content.data(), content.size());
    const std::size_t descriptor = data + content.size();
    EXPECT_EQ(zip_field(zip, descriptor, 4), 0x08074b50u);
    EXPECT_EQ(zip_field(zip, descriptor + 4, 4), crc.value());
    EXPECT_EQ(zip_field(zip, descriptor + 8, 4), content.size());

    const std::size_t folder = descriptor + 16;
    EXPECT_EQ(zip_field(zip, folder, 4), 0x04034b50u);
    EXPECT_EQ(zip.substr(folder + 30, zip_field(zip, folder + 26, 2)), "e/");
    EXPECT_EQ(zip_field(zip, zip.size() - 22, 4), 0x06054b50u) << "the end record closes the archive";
    EXPECT_EQ(zip_field(zip, zip.size() - 22 + 10, 2), 2u);
}

}  // namespace
