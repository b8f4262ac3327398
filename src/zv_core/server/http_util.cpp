/*
 * Reads the text parts of a request (target, query, form, cookies, Range) and builds header values
 * for the answer. A target is first cut at its question mark while still encoded; form_pairs then
 * splits at the separators and only afterwards has percent_decode decode each piece, and
 * parse_query reduces those pairs to a map. Malformed input gives a fallback, such as the literal
 * text or the whole file, rather than an error. Nothing is shared between calls except constant
 * tables.
 */
#include "zv_core/server/http_util.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>
#include <unordered_map>

#include "zv_core/pool/pool.hpp"
#include "zv_core/text/text.hpp"
#include "zv_core/server/token.hpp"

namespace zv_core {

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string_view trim(std::string_view s) {
    const auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
    while (!s.empty() && ws(s.front())) s.remove_prefix(1);
    while (!s.empty() && ws(s.back())) s.remove_suffix(1);
    return s;
}

// Digits only, saturating: a value too large for 64 bits becomes the
// largest one, which is beyond every file anyway.
bool parse_digits(std::string_view s, std::uint64_t& out) {
    // Empty text succeeds with 0. parse_range relies on this for the open forms "500-" and "-500",
    // and checks for itself which side was empty.
    out = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        // The test is made before multiplying, so out * 10 + digit cannot overflow. Once at the
        // largest value, out stays there for all further digits.
        if (out > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
            out = std::numeric_limits<std::uint64_t>::max();
        else
            out = out * 10 + digit;
    }
    return true;
}

}  // namespace

// Only the first question mark splits: "/a?x=1?y" gives "/a" and "x=1?y". Both parts are still
// percent-encoded, and a target without a query gives an empty one.
Target split_target(std::string_view target) {
    const auto q = target.find('?');
    if (q == std::string_view::npos) return {std::string(target), {}};
    return {std::string(target.substr(0, q)), std::string(target.substr(q + 1))};
}

std::string percent_decode(std::string_view text, bool plus_is_space) {
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // An escape that is cut off or has no hex digits, like "%4" at the end or "%zz", is kept
        // as literal text. The bound on i + 2 keeps both look-aheads inside the text.
        if (c == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
            bytes.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
            i += 2;
        } else if (c == '+' && plus_is_space) {
            bytes.push_back(' ');
        } else {
            bytes.push_back(c);
        }
    }
    // Checked only after everything is decoded, because one UTF-8 character may be spread over
    // several escapes.
    return utf8_sanitize(bytes);
}

// Keeps order, duplicates and empty values: "a=1&&b" gives (a, 1) and (b, ""). Splitting comes
// before decoding, so an encoded "%26" or "%3D" stays part of its name or value.
std::vector<std::pair<std::string, std::string>> form_pairs(std::string_view text) {
    std::vector<std::pair<std::string, std::string>> out;
    std::size_t start = 0;
    // At the last piece start becomes size + 1, which ends the loop; the <= allows for an empty
    // piece after a trailing separator.
    while (start <= text.size()) {
        std::size_t end = text.find('&', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view pair = text.substr(start, end - start);
        start = end + 1;
        if (pair.empty()) continue;
        const auto eq = std::min(pair.find('='), pair.size());
        out.emplace_back(percent_decode(pair.substr(0, eq), true),
                         eq < pair.size() ? percent_decode(pair.substr(eq + 1), true) : std::string());
    }
    return out;
}

// Pairs with an empty value are dropped, and emplace keeps the first of several: "a=&a=1&a=2"
// gives a = 1. Use form_pairs where repeated names matter.
std::map<std::string, std::string> parse_query(std::string_view query) {
    std::map<std::string, std::string> out;
    for (auto& [name, value] : form_pairs(query))
        if (!value.empty()) out.emplace(std::move(name), std::move(value));
    return out;
}

// Gives every value sent under the name, in header order, since a browser may send several cookies
// with one name: for "a=1; b=2; a=3" and "a" that is 1 and 3. The views point into header, which
// must outlive them.
std::vector<std::string_view> cookie_values(std::string_view header, std::string_view name) {
    std::vector<std::string_view> values;
    std::size_t start = 0;
    while (start <= header.size()) {
        std::size_t end = header.find(';', start);
        if (end == std::string_view::npos) end = header.size();
        const std::string_view piece = trim(header.substr(start, end - start));
        start = end + 1;
        const auto eq = piece.find('=');
        if (eq != std::string_view::npos && piece.substr(0, eq) == name) values.push_back(piece.substr(eq + 1));
    }
    return values;
}

// Gives the whole file for an empty file, another unit, a malformed header or a list of ranges: in
// "bytes=0-1,5-6" the comma fails the digit check. A start at or beyond the end is unsatisfiable.
RangeRequest parse_range(std::string_view header, std::uint64_t size) {
    RangeRequest whole;
    std::string_view v = trim(header);
    if (size == 0 || !v.starts_with("bytes=")) return whole;
    v.remove_prefix(6);
    const auto dash = v.find('-');
    if (dash == std::string_view::npos) return whole;
    const std::string_view a = v.substr(0, dash), b = v.substr(dash + 1);
    std::uint64_t first = 0, second = 0;
    if ((a.empty() && b.empty()) || !parse_digits(a, first) || !parse_digits(b, second)) return whole;

    RangeRequest out;
    if (!a.empty()) {
        // An end beyond the file is pulled back to its last byte: with size 1000, "bytes=900-5000"
        // gives 900 to 999.
        out.first = first;
        out.last = b.empty() ? size - 1 : std::min(second, size - 1);
    } else {
        // Without a start, the number counts bytes from the end: with size 1000, "-100" starts at
        // 900 and "-5000" at 0. "-0" starts at 1000 and so is found unsatisfiable below.
        out.first = second >= size ? 0 : size - second;
        out.last = size - 1;
    }
    out.kind = (out.first > out.last || out.first >= size) ? RangeRequest::Kind::unsatisfiable
                                                           : RangeRequest::Kind::partial;
    return out;
}

// Sends the name twice: a plain ASCII fallback, and the full name percent-encoded as UTF-8 for
// browsers that know filename*. One underscore stands for each replaced character, so "照片.jpg"
// falls back to "__.jpg".
std::string content_disposition(std::string_view name, bool attachment) {
    std::string fallback;
    for (char32_t c : utf8_decode(name)) {
        // Control characters go too: a raw CR or LF would split the header;
        // and a backslash would escape the closing quote.
        if (c >= 0x80 || c == '"' || c == '?' || c == '\\' || c < 0x20 || c == 0x7F)
            fallback.push_back('_');
        else
            fallback.push_back(static_cast<char>(c));
    }
    return std::string(attachment ? "attachment" : "inline") + "; filename=\"" + fallback +
           "\"; filename*=UTF-8''" + percent_encode(utf8_sanitize(name), "_.-~");
}

// Goes by the extension alone, in any letter case, and never looks at the content: "A.JPG" is
// image/jpeg. An unknown or absent extension gives application/octet-stream.
std::string content_type(std::string_view name) {
    static const std::unordered_map<std::string, std::string> kTypes{
        {"txt", "text/plain"},        {"htm", "text/html"},
        {"html", "text/html"},        {"css", "text/css"},
        {"csv", "text/csv"},          {"md", "text/markdown"},
        {"xml", "text/xml"},          {"js", "text/javascript"},
        {"mjs", "text/javascript"},   {"vcf", "text/vcard"},
        {"ics", "text/calendar"},     {"srt", "application/x-subrip"},
        {"vtt", "text/vtt"},          {"json", "application/json"},
        {"pdf", "application/pdf"},   {"zip", "application/zip"},
        {"gz", "application/gzip"},   {"tar", "application/x-tar"},
        {"7z", "application/x-7z-compressed"},
        {"rar", "application/vnd.rar"},
        {"apk", "application/vnd.android.package-archive"},
        {"exe", "application/vnd.microsoft.portable-executable"},
        {"msi", "application/x-msi"},
        {"doc", "application/msword"},
        {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {"xls", "application/vnd.ms-excel"},
        {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {"ppt", "application/vnd.ms-powerpoint"},
        {"pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
        {"odt", "application/vnd.oasis.opendocument.text"},
        {"ods", "application/vnd.oasis.opendocument.spreadsheet"},
        {"odp", "application/vnd.oasis.opendocument.presentation"},
        {"epub", "application/epub+zip"},
        {"jpg", "image/jpeg"},        {"jpeg", "image/jpeg"},
        {"png", "image/png"},         {"gif", "image/gif"},
        {"webp", "image/webp"},       {"bmp", "image/bmp"},
        {"svg", "image/svg+xml"},     {"ico", "image/vnd.microsoft.icon"},
        {"tif", "image/tiff"},        {"tiff", "image/tiff"},
        {"heic", "image/heic"},       {"heif", "image/heif"},
        {"avif", "image/avif"},       {"mp4", "video/mp4"},
        {"m4v", "video/mp4"},         {"mov", "video/quicktime"},
        {"avi", "video/x-msvideo"},   {"mkv", "video/x-matroska"},
        {"webm", "video/webm"},       {"3gp", "video/3gpp"},
        {"mpg", "video/mpeg"},        {"mpeg", "video/mpeg"},
        {"mp3", "audio/mpeg"},        {"m4a", "audio/mp4"},
        {"aac", "audio/aac"},         {"wav", "audio/wav"},
        {"flac", "audio/flac"},       {"ogg", "audio/ogg"},
        {"opus", "audio/ogg"},        {"amr", "audio/amr"},
    };
    const auto [base, ext] = split_ext(name);
    std::string type = "application/octet-stream";
    if (!ext.empty()) {
        // Keys in the table are lower case and without the dot, so the extension is brought to
        // that form first. A new entry must follow suit or it is never found.
        if (const auto it = kTypes.find(ascii_lower(ext.substr(1))); it != kTypes.end()) type = it->second;
    }
    // Added here rather than in the table, so all text types get it, whatever encoding the file
    // really has.
    if (type.starts_with("text/")) type += "; charset=utf-8";
    return type;
}

// Writes the fixed form HTTP asks for, as in "Sun, 06 Nov 1994 08:49:37 GMT". The English names
// come from tables of their own, because strftime would follow the locale.
std::string http_date(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    static constexpr std::array<const char*, 7> kDays{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr std::array<const char*, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // floor rounds towards the past even before 1970, where a plain cast would round towards zero,
    // so the time of day is never negative.
    const auto secs = floor<seconds>(when);
    const auto day = floor<days>(secs);
    const year_month_day date{day};
    const hh_mm_ss time{secs - day};
    const weekday wd{day};
    char buf[40];
    // c_encoding counts from Sunday as 0, matching kDays; months count from 1, hence the - 1.
    std::snprintf(buf, sizeof buf, "%s, %02u %s %04d %02d:%02d:%02d GMT", kDays[wd.c_encoding()],
                  static_cast<unsigned>(date.day()), kMonths[static_cast<unsigned>(date.month()) - 1],
                  static_cast<int>(date.year()), static_cast<int>(time.hours().count()),
                  static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count()));
    return buf;
}

}  // namespace zv_core
