#include "zv_core/server/zip_layout.hpp"

#include <algorithm>
#include <limits>

namespace zv_core::zip {

namespace {

constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::uint32_t kDescriptorSignature = 0x08074b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t kEndSignature = 0x06054b50;

// Bit 3: CRC and sizes follow the data; bit 11: names are UTF-8.
constexpr std::uint16_t kFlags = 0x0008 | 0x0800;
constexpr std::uint16_t kStored = 0;
// Version 2.0 reads plain entries and folders, 4.5 the ZIP64 fields.
constexpr std::uint16_t kPlainVersion = 20;
constexpr std::uint16_t kZip64Version = 45;
// Made on a Unix-like system, so the external attributes carry a mode that
// extracting tools on every system understand.
constexpr std::uint16_t kMadeBy = (3 << 8) | kZip64Version;
constexpr std::uint32_t kFileAttributes = 0100644u << 16;
constexpr std::uint32_t kFolderAttributes = (040755u << 16) | 0x10;  // 0x10: the MS-DOS folder bit

// A classic field holding this value says "look in the ZIP64 field".
constexpr std::uint64_t kMax32 = 0xFFFFFFFF;
constexpr std::uint64_t kMax16 = 0xFFFF;

constexpr std::uint16_t kZip64Tag = 0x0001;
constexpr std::uint16_t kTimestampTag = 0x5455;
constexpr std::uint16_t kTimestampSize = 5;  // flags, then the modification time
constexpr std::uint8_t kModificationTime = 0x01;

constexpr std::uint64_t kLocalFixed = 30;
constexpr std::uint64_t kCentralFixed = 46;
constexpr std::uint64_t kTimestampExtra = 4 + kTimestampSize;
constexpr std::uint64_t kLocalZip64Extra = 4 + 16;
constexpr std::uint64_t kZip64EndSize = 56;
constexpr std::uint64_t kZip64LocatorSize = 20;
constexpr std::uint64_t kEndSize = 22;

void put16(std::string& out, std::uint64_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void put32(std::string& out, std::uint64_t v) {
    put16(out, v & 0xFFFF);
    put16(out, (v >> 16) & 0xFFFF);
}

void put64(std::string& out, std::uint64_t v) {
    put32(out, v & 0xFFFFFFFF);
    put32(out, v >> 32);
}

// The classic field's value: the real one, or the mark that it is too big.
std::uint64_t capped(std::uint64_t value, std::uint64_t limit) {
    return std::min(value, limit);
}

void put_timestamp(std::string& out, std::int64_t mtime) {
    // The field is a signed 32-bit count: times past its range are held at
    // its ends.
    constexpr std::int64_t low = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t high = std::numeric_limits<std::int32_t>::max();
    put16(out, kTimestampTag);
    put16(out, kTimestampSize);
    out.push_back(static_cast<char>(kModificationTime));
    put32(out, static_cast<std::uint32_t>(static_cast<std::int32_t>(std::clamp(mtime, low, high))));
}

}  // namespace

DosStamp dos_stamp(const std::tm& local) {
    const int year = local.tm_year + 1900;
    if (year < 1980) return {};
    if (year > 2107) return {(23 << 11) | (59 << 5) | 29, (127 << 9) | (12 << 5) | 31};
    const int seconds = std::min(local.tm_sec, 59);  // a leap second
    const auto time = static_cast<std::uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (seconds / 2));
    const auto date = static_cast<std::uint16_t>(((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    return {time, date};
}

bool Layout::Place::zip64() const {
    return zip64_sizes || offset >= kMax32;
}

Layout::Layout(std::vector<Item> items) : items_(std::move(items)) {
    places_.reserve(items_.size());
    std::uint64_t at = 0;
    bool any_zip64 = false;
    for (const Item& item : items_) {
        Place place{at, item.size >= kMax32};
        at += kLocalFixed + item.name.size() + kTimestampExtra + (place.zip64_sizes ? kLocalZip64Extra : 0);
        at += item.size;
        at += place.zip64_sizes ? 24 : 16;
        any_zip64 |= place.zip64();
        places_.push_back(place);
    }
    central_offset_ = at;
    for (std::size_t i = 0; i < items_.size(); ++i) central_size_ += central_header(i, 0).size();
    zip64_end_ = any_zip64 || items_.size() >= kMax16 || central_size_ >= kMax32 || central_offset_ >= kMax32;
    total_ = central_offset_ + central_size_ + (zip64_end_ ? kZip64EndSize + kZip64LocatorSize : 0) + kEndSize;
}

std::string Layout::local_header(std::size_t i) const {
    const Item& item = items_[i];
    const Place& place = places_[i];
    std::string out;
    out.reserve(kLocalFixed + item.name.size() + kTimestampExtra + kLocalZip64Extra);
    put32(out, kLocalSignature);
    put16(out, place.zip64() ? kZip64Version : kPlainVersion);
    put16(out, kFlags);
    put16(out, kStored);
    put16(out, item.stamp.time);
    put16(out, item.stamp.date);
    // CRC and sizes are in the descriptor (flag bit 3), so zero here; a
    // ZIP64 entry marks its sizes as in the ZIP64 field, zero as well.
    put32(out, 0);
    put32(out, place.zip64_sizes ? kMax32 : 0);
    put32(out, place.zip64_sizes ? kMax32 : 0);
    put16(out, item.name.size());
    put16(out, kTimestampExtra + (place.zip64_sizes ? kLocalZip64Extra : 0));
    out += item.name;
    if (place.zip64_sizes) {
        put16(out, kZip64Tag);
        put16(out, 16);
        put64(out, 0);
        put64(out, 0);
    }
    put_timestamp(out, item.mtime);
    return out;
}

std::string Layout::descriptor(std::size_t i, std::uint32_t crc) const {
    const std::uint64_t size = items_[i].size;
    std::string out;
    put32(out, kDescriptorSignature);
    put32(out, crc);
    // Eight-byte sizes exactly when the local header has the ZIP64 field.
    if (places_[i].zip64_sizes) {
        put64(out, size);
        put64(out, size);
    } else {
        put32(out, size);
        put32(out, size);
    }
    return out;
}

std::string Layout::central_header(std::size_t i, std::uint32_t crc) const {
    const Item& item = items_[i];
    const Place& place = places_[i];
    // The ZIP64 field holds, in this order, exactly the values whose
    // classic field is marked as too big.
    std::string zip64;
    if (place.zip64_sizes) {
        put64(zip64, item.size);
        put64(zip64, item.size);
    }
    if (place.offset >= kMax32) put64(zip64, place.offset);
    const bool has_zip64 = place.zip64();

    std::string out;
    out.reserve(kCentralFixed + item.name.size() + kTimestampExtra + 4 + zip64.size());
    put32(out, kCentralSignature);
    put16(out, kMadeBy);
    put16(out, has_zip64 ? kZip64Version : kPlainVersion);
    put16(out, kFlags);
    put16(out, kStored);
    put16(out, item.stamp.time);
    put16(out, item.stamp.date);
    put32(out, crc);
    put32(out, capped(item.size, kMax32));
    put32(out, capped(item.size, kMax32));
    put16(out, item.name.size());
    put16(out, kTimestampExtra + (has_zip64 ? 4 + zip64.size() : 0));
    put16(out, 0);  // comment
    put16(out, 0);  // disk
    put16(out, 0);  // internal attributes
    put32(out, item.folder() ? kFolderAttributes : kFileAttributes);
    put32(out, capped(place.offset, kMax32));
    out += item.name;
    if (has_zip64) {
        put16(out, kZip64Tag);
        put16(out, zip64.size());
        out += zip64;
    }
    put_timestamp(out, item.mtime);
    return out;
}

std::string Layout::end_records() const {
    const std::uint64_t count = items_.size();
    std::string out;
    if (zip64_end_) {
        const std::uint64_t end_at = central_offset_ + central_size_;
        put32(out, kZip64EndSignature);
        put64(out, kZip64EndSize - 12);  // the record's size after this field
        put16(out, kMadeBy);
        put16(out, kZip64Version);
        put32(out, 0);  // this disk
        put32(out, 0);  // the disk where the central directory starts
        put64(out, count);
        put64(out, count);
        put64(out, central_size_);
        put64(out, central_offset_);

        put32(out, kZip64LocatorSignature);
        put32(out, 0);  // the disk of the ZIP64 end record
        put64(out, end_at);
        put32(out, 1);  // disks in all
    }
    put32(out, kEndSignature);
    put16(out, 0);
    put16(out, 0);
    put16(out, capped(count, kMax16));
    put16(out, capped(count, kMax16));
    put32(out, capped(central_size_, kMax32));
    put32(out, capped(central_offset_, kMax32));
    put16(out, 0);  // comment
    return out;
}

}  // namespace zv_core::zip
