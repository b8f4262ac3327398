// The archive's layout from sizes alone: its length agrees with the bytes
// it is made of, and ZIP64 fields appear exactly where classic ones cannot
// hold a value. No file is read or made: sizes of any magnitude are only
// numbers here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zip_fields.hpp"
#include "zv_core/server/zip_layout.hpp"

namespace {

using zv_core::zip::DosStamp;
using zv_test::zip_field;
using zv_core::zip::Item;
using zv_core::zip::Layout;

// Layouts are built from made-up item lists, and the strings they return are checked at fixed byte
// offsets through zip_field. One helper turns plain sizes into items; another adds up the pieces
// in the order an archive holds them, as a second opinion on the length the layout promises. The
// last test stands apart and checks how a broken-down local time is packed into DOS fields. The
// constant is the largest 32-bit value, which in a classic field means "see the ZIP64 field", so a
// real value equal to it needs ZIP64 too.
constexpr std::uint64_t kMax32 = 0xFFFFFFFF;

// Names run f0.bin, f1.bin and so on, six bytes each for the first ten. The offsets worked out
// below rest on that length.
std::vector<Item> files(const std::vector<std::uint64_t>& sizes) {
    std::vector<Item> items;
    for (std::size_t i = 0; i < sizes.size(); ++i) items.push_back({"f" + std::to_string(i) + ".bin", sizes[i], 0, {}});
    return items;
}

// The archive's length piece by piece, as the bytes come out.
std::uint64_t bytes_written(const Layout& layout) {
    // Item sizes are added as numbers, since there is no data. The CRC is passed as 0 because its
    // field is four bytes wide whatever it holds.
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < layout.count(); ++i)
        total += layout.local_header(i).size() + layout.item(i).size + layout.descriptor(i, 0).size();
    // After the last descriptor the central directory begins, so the sum so far must equal its
    // offset. With no items both are 0.
    EXPECT_EQ(total, layout.central_offset());
    for (std::size_t i = 0; i < layout.count(); ++i) total += layout.central_header(i, 0).size();
    return total + layout.end_records().size();
}

// The empty list must still give a valid length, that of the end record alone. In the last list
// 3ull << 31 is 6 GiB, so the third entry starts past 12 GiB.
TEST(ZipLayout, LengthWorkedOutInAdvanceIsTheBytesWritten) {
    const std::vector<std::vector<Item>> archives{
        {},
        files({0}),
        files({1, 1048576, 3145735}),
        {{"相簿/", 0, 0, {}}, {"相簿/照片 1.jpg", 12345, 1700000000, {}}, {"空的/", 0, 0, {}}},
        files({kMax32 - 1, kMax32, kMax32 + 1, 5}),
        files({3ull << 31, 3ull << 31, 7}),  // later entries start past 4 GiB
    };
    for (const auto& items : archives) {
        SCOPED_TRACE(items.size());
        const Layout layout(items);
        EXPECT_EQ(layout.total_size(), bytes_written(layout));
    }
}

TEST(ZipLayout, HeadersNameTheEntryAsUtf8StoredWithADescriptor) {
    // The DOS stamp reads 13:25:58 on 2025-03-12, while the modification time 1700000000 falls in
    // November 2023. Because the two disagree, a layout that worked one out from the other would
    // fail here.
    const Layout layout({{"相簿/照片 1.jpg", 10, 1700000000, {0x6B3D, 0x5A6C}}});
    const std::string local = layout.local_header(0);
    const std::string central = layout.central_header(0, 0xCAFEF00D);
    const std::string name = "相簿/照片 1.jpg";
    EXPECT_EQ(zip_field(local, 0, 4), 0x04034b50u);
    // Bit 3 (0x0008) announces the descriptor and bit 11 (0x0800) the UTF-8 name.
    EXPECT_EQ(zip_field(local, 6, 2), 0x0808u) << "data descriptor and UTF-8 flags";
    EXPECT_EQ(zip_field(local, 8, 2), 0u) << "stored";
    EXPECT_EQ(zip_field(local, 10, 2), 0x6B3Du);
    EXPECT_EQ(zip_field(local, 12, 2), 0x5A6Cu);
    EXPECT_EQ(zip_field(local, 14, 4), 0u) << "the CRC comes after the data";
    // The fixed part of a local header is 30 bytes and that of a central header 46; the name
    // follows directly in both.
    EXPECT_EQ(local.substr(30, name.size()), name);
    EXPECT_EQ(zip_field(central, 0, 4), 0x02014b50u);
    EXPECT_EQ(zip_field(central, 8, 2), 0x0808u);
    EXPECT_EQ(zip_field(central, 16, 4), 0xCAFEF00Du);
    EXPECT_EQ(zip_field(central, 20, 4), 10u);
    EXPECT_EQ(central.substr(46, name.size()), name);
    // The extended timestamp: tag, length 5, "modification time", UTC seconds.
    const std::string stamp = central.substr(46 + name.size());
    EXPECT_EQ(zip_field(stamp, 0, 2), 0x5455u);
    EXPECT_EQ(zip_field(stamp, 2, 2), 5u);
    EXPECT_EQ(zip_field(stamp, 4, 1), 1u);
    EXPECT_EQ(zip_field(stamp, 5, 4), 1700000000u);
    const std::string descriptor = layout.descriptor(0, 0xCAFEF00D);
    // Signature, CRC and two sizes of four bytes each. Both sizes are 10 because stored data is as
    // long as the file.
    EXPECT_EQ(descriptor.size(), 16u);
    EXPECT_EQ(zip_field(descriptor, 0, 4), 0x08074b50u);
    EXPECT_EQ(zip_field(descriptor, 4, 4), 0xCAFEF00Du);
    EXPECT_EQ(zip_field(descriptor, 8, 4), 10u);
    EXPECT_EQ(zip_field(descriptor, 12, 4), 10u);
}

TEST(ZipLayout, Zip64FieldsExactlyWhereAClassicFieldCannotHoldTheValue) {
    // The first case shows why an end record can need ZIP64 when no entry does: the entry takes 30
    // + 6 + 9 header bytes and a 16-byte descriptor, so the directory starts at 4294967294 + 61 =
    // 4294967355, past the mark.
    const struct {
        const char* what;
        std::vector<std::uint64_t> sizes;
        std::size_t entry;  // the one looked at
        std::uint64_t version;
        bool zip64_sizes;       // in the local header's ZIP64 field and the descriptor's eight-byte sizes
        bool zip64_offset;      // in the central header's ZIP64 field
        bool zip64_end;
    } cases[] = {
        // Its entry needs no ZIP64 field, but the central directory starts past 4 GiB.
        {"just below the mark", {kMax32 - 1}, 0, 20, false, false, true},
        {"the mark itself", {kMax32}, 0, 45, true, false, true},
        {"over 4 GiB", {kMax32 + 4100}, 0, 45, true, false, true},
        {"a small file after 4 GiB", {kMax32 - 16, 7}, 1, 45, false, true, true},
        {"a small file before 4 GiB", {(3ull << 30), 7}, 1, 20, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Layout layout(files(c.sizes));
        const std::uint64_t size = c.sizes[c.entry];
        const std::string local = layout.local_header(c.entry);
        const std::string central = layout.central_header(c.entry, 0);
        const std::string descriptor = layout.descriptor(c.entry, 0);
        EXPECT_EQ(layout.zip64(), c.zip64_end);
        // Version 45 is what a reader needs for ZIP64, 20 otherwise. An entry whose offset alone
        // is too large gets 45 in its local header as well, though that header has no ZIP64 field.
        EXPECT_EQ(zip_field(local, 4, 2), c.version);
        EXPECT_EQ(zip_field(central, 6, 2), c.version);
        // A classic entry leaves its local sizes at 0 because the descriptor brings them. A ZIP64
        // entry puts the mark there instead.
        EXPECT_EQ(zip_field(local, 18, 4), c.zip64_sizes ? kMax32 : 0);
        EXPECT_EQ(zip_field(local, 22, 4), c.zip64_sizes ? kMax32 : 0);
        // The timestamp field takes 2 + 2 + 5 = 9 bytes; the local ZIP64 field takes 4 + 8 + 8 =
        // 20.
        EXPECT_EQ(zip_field(local, 28, 2), c.zip64_sizes ? 9u + 20u : 9u);
        EXPECT_EQ(descriptor.size(), c.zip64_sizes ? 24u : 16u);
        EXPECT_EQ(zip_field(descriptor, 8, c.zip64_sizes ? 8 : 4), size);
        EXPECT_EQ(zip_field(central, 20, 4), std::min(size, kMax32));
        EXPECT_EQ(zip_field(central, 24, 4), std::min(size, kMax32));

        // Where the entry starts is the sum of everything before it. For the small file after 4
        // GiB that is 4294967279 + 61 = 4294967340, so the classic field holds the mark.
        std::uint64_t offset = 0;
        for (std::size_t i = 0; i < c.entry; ++i)
            offset += layout.local_header(i).size() + c.sizes[i] + layout.descriptor(i, 0).size();
        EXPECT_EQ(zip_field(central, 42, 4), std::min(offset, kMax32));
        // The ZIP64 field holds the sizes, then the offset, each only when
        // its classic field is marked.
        const std::size_t name_end = 46 + zip_field(central, 28, 2);
        const std::size_t zip64_length = (c.zip64_sizes ? 16 : 0) + (c.zip64_offset ? 8 : 0);
        EXPECT_EQ(zip_field(central, 30, 2), 9 + (zip64_length ? 4 + zip64_length : 0));
        if (zip64_length) {
            EXPECT_EQ(zip_field(central, name_end, 2), 1u);
            EXPECT_EQ(zip_field(central, name_end + 2, 2), zip64_length);
            if (c.zip64_sizes) {
                EXPECT_EQ(zip_field(central, name_end + 4, 8), size);
            }
            if (c.zip64_offset) {
                // The offset is the last eight bytes of the field, wherever the sizes leave it.
                // With the offset alone, 4 + 8 - 8 puts it right behind the tag and length.
                EXPECT_EQ(zip_field(central, name_end + 4 + zip64_length - 8, 8), offset);
            }
        }
    }
}

TEST(ZipLayout, EntryCountsFromTheMarkOnUseTheZip64End) {
    // The classic count has 16 bits and 65535 is its mark, so 65534 is the most entries it can
    // state.
    const struct {
        std::size_t count;
        bool zip64;
    } cases[] = {{65534, false}, {65535, true}, {70000, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        std::vector<Item> items;
        for (std::size_t i = 0; i < c.count; ++i) items.push_back({"d/" + std::to_string(i) + ".txt", 0, 0, {}});
        const Layout layout(items);
        std::uint64_t central_size = 0;
        for (std::size_t i = 0; i < layout.count(); ++i) central_size += layout.central_header(i, 0).size();
        EXPECT_EQ(layout.zip64(), c.zip64);
        EXPECT_EQ(layout.total_size(), bytes_written(layout));

        const std::string end = layout.end_records();
        // The ZIP64 end record (56), its locator (20) and the classic end record (22), in this
        // order. The classic one is therefore cut from the back below.
        ASSERT_EQ(end.size(), c.zip64 ? 56u + 20u + 22u : 22u);
        const std::string classic = end.substr(end.size() - 22);
        EXPECT_EQ(zip_field(classic, 0, 4), 0x06054b50u);
        EXPECT_EQ(zip_field(classic, 8, 2), std::min<std::uint64_t>(c.count, 0xFFFF));
        EXPECT_EQ(zip_field(classic, 10, 2), std::min<std::uint64_t>(c.count, 0xFFFF));
        // Even 70000 empty entries make a directory of only a few megabytes, so size and offset
        // keep their real values here and only the counts are marked.
        EXPECT_EQ(zip_field(classic, 12, 4), central_size);
        EXPECT_EQ(zip_field(classic, 16, 4), layout.central_offset());
        if (!c.zip64) continue;
        EXPECT_EQ(zip_field(end, 0, 4), 0x06064b50u);
        // The record's own length leaves out its first 12 bytes, the signature and this field: 56
        // - 12 = 44.
        EXPECT_EQ(zip_field(end, 4, 8), 44u);
        EXPECT_EQ(zip_field(end, 24, 8), c.count);
        EXPECT_EQ(zip_field(end, 32, 8), c.count);
        EXPECT_EQ(zip_field(end, 40, 8), central_size);
        EXPECT_EQ(zip_field(end, 48, 8), layout.central_offset());
        EXPECT_EQ(zip_field(end, 56, 4), 0x07064b50u);
        // The locator starts at 56, and its offset field 8 bytes later. The ZIP64 end record lies
        // straight after the central directory, hence the sum.
        EXPECT_EQ(zip_field(end, 64, 8), layout.central_offset() + central_size) << "the locator finds the ZIP64 end";
        EXPECT_EQ(zip_field(end, 72, 4), 1u);
    }
}

TEST(ZipDosStamp, LocalTimeInTwoSecondStepsHeldTo1980Through2107) {
    // Fills the fields directly without going through a time zone, so the expected stamps are the
    // same on every machine.
    const auto tm_of = [](int year, int month, int day, int hour, int minute, int second) {
        std::tm t{};
        t.tm_year = year - 1900;
        t.tm_mon = month - 1;
        t.tm_mday = day;
        t.tm_hour = hour;
        t.tm_min = minute;
        t.tm_sec = second;
        return t;
    };
    // Time is hour << 11, minute << 5 and half the seconds; date is years since 1980 << 9, month
    // << 5 and day. So 59 seconds become 29, and 2024 becomes 44. A time before 1980 gives the
    // first stamp, 1980-01-01 00:00:00, and one after 2107 the last, 2107-12-31 23:59:58, with the
    // clock time replaced as well as the date.
    const struct {
        std::tm local;
        std::uint16_t time, date;
    } cases[] = {
        {tm_of(2024, 2, 29, 13, 45, 59), (13 << 11) | (45 << 5) | 29, (44 << 9) | (2 << 5) | 29},
        {tm_of(1980, 1, 1, 0, 0, 0), 0, (1 << 5) | 1},
        {tm_of(2107, 12, 31, 23, 59, 58), (23 << 11) | (59 << 5) | 29, (127 << 9) | (12 << 5) | 31},
        {tm_of(1979, 12, 31, 23, 59, 59), 0, (1 << 5) | 1},
        {tm_of(1970, 1, 1, 0, 0, 0), 0, (1 << 5) | 1},
        {tm_of(2108, 1, 1, 0, 0, 0), (23 << 11) | (59 << 5) | 29, (127 << 9) | (12 << 5) | 31},
        {tm_of(2001, 9, 9, 1, 46, 40), (1 << 11) | (46 << 5) | 20, (21 << 9) | (9 << 5) | 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.local.tm_year + 1900);
        const DosStamp stamp = zv_core::zip::dos_stamp(c.local);
        EXPECT_EQ(stamp.time, c.time);
        EXPECT_EQ(stamp.date, c.date);
    }
}

}  // namespace
