#pragma once
// The bytes of a stored (uncompressed) ZIP archive around its files' data,
// worked out from the files' sizes alone before anything is sent: each
// entry's place, every header, and so the archive's exact length. Only the
// CRCs wait for the data; they go into the data descriptor after each
// file (general-purpose flag bit 3) and into the central directory.
// ZIP64 fields appear wherever a size, an offset or the number of entries
// does not fit the classic ones.

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace zv_core::zip {

// The MS-DOS date and time every header carries: local time, two-second
// steps, 1980 to 2107 (times outside are held to those ends).
struct DosStamp {
    std::uint16_t time = 0;
    std::uint16_t date = 0x21;  // 1980-01-01
};
DosStamp dos_stamp(const std::tm& local);

struct Item {
    // The path inside the archive, "/" between folders; a folder's ends
    // in "/" and has no data. At most 65,535 bytes, as headers count them.
    std::string name;
    std::uint64_t size = 0;
    std::int64_t mtime = 0;  // Unix seconds (UTC), for the extended timestamp
    DosStamp stamp;           // the same time as local time

    bool folder() const { return !name.empty() && name.back() == '/'; }
};

class Layout {
public:
    explicit Layout(std::vector<Item> items);

    std::size_t count() const { return items_.size(); }
    const Item& item(std::size_t i) const { return items_[i]; }
    // The whole archive's length in bytes.
    std::uint64_t total_size() const { return total_; }
    // Whether any ZIP64 field or record is written.
    bool zip64() const { return zip64_end_; }

    // Entry i's local header, followed in the archive by its data.
    std::string local_header(std::size_t i) const;
    // Entry i's data descriptor, right after its data.
    std::string descriptor(std::size_t i, std::uint32_t crc) const;
    // Entry i's record in the central directory.
    std::string central_header(std::size_t i, std::uint32_t crc) const;
    // Where the central directory begins: every entry's local header, data
    // and descriptor lie before it.
    std::uint64_t central_offset() const { return central_offset_; }
    // The records after the central directory: the ZIP64 end record and
    // its locator when needed, then the end record.
    std::string end_records() const;

private:
    struct Place {
        std::uint64_t offset = 0;  // of the local header
        bool zip64_sizes = false;  // sizes in ZIP64 fields, here and in the descriptor
        bool zip64() const;        // any ZIP64 field in the entry's headers
    };
    std::vector<Item> items_;
    std::vector<Place> places_;
    std::uint64_t central_offset_ = 0;
    std::uint64_t central_size_ = 0;
    std::uint64_t total_ = 0;
    bool zip64_end_ = false;
};

}  // namespace zv_core::zip
