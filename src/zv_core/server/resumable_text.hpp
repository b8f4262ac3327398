#pragma once
// The request texts of resumable uploads, kept free of any socket so each
// can be tested and fuzzed on its own. The shape is tus 1.0 (core and
// creation): Upload-Length, Upload-Offset and Upload-Metadata headers.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zv_core {

// The page picks an upload's id: at least 16 characters of URL-safe base64
// (96 random bits) and at most 64, so it cannot be guessed and never holds
// anything a path or a header could take for its own.
inline constexpr std::size_t UPLOAD_ID_MIN = 16;
inline constexpr std::size_t UPLOAD_ID_MAX = 64;
bool valid_upload_id(std::string_view id);

// An Upload-Length or Upload-Offset value: decimal digits only, no sign,
// no blanks, at most 2^63 - 1.
std::optional<std::uint64_t> parse_upload_number(std::string_view text);

// Upload-Metadata: comma-separated pairs of a key and, after one blank, its
// value in standard base64. A key is printable ASCII without blanks or
// commas; a key without a value stands for the empty text. No value for a
// malformed header or a repeated key.
std::optional<std::map<std::string, std::string>> parse_upload_metadata(std::string_view text);

}  // namespace zv_core
