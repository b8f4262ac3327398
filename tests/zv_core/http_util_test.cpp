// The HTTP text rules of the share server and the pass code helpers, each
// on its own, without sockets.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>

#include "zv_core/server/file_validators.hpp"
#include "zv_core/server/http_util.hpp"
#include "zv_core/server/token.hpp"

namespace {

using namespace std::string_literals;
using zv_core::RangeRequest;

// ---------------------------------------------------------------- targets and queries

TEST(HttpSplitTarget, PathAsSentAndQueryAfterTheFirstQuestionMark) {
    // Splitting works on the raw text and decodes nothing. An absent query and an empty one give
    // the same result, so "/" and "/?" expect equal parts, and a target that begins with "?" has
    // an empty path.
    const struct {
        const char* target;
        const char* path;
        const char* query;
    } cases[] = {
        {"/", "/", ""},
        {"/?", "/", ""},
        {"/?k=abc", "/", "k=abc"},
        {"/api/list?dir=a&x=1", "/api/list", "dir=a&x=1"},
        {"/x?a=1?b=2", "/x", "a=1?b=2"},
        {"/f/a%3Fb.txt?dl=1", "/f/a%3Fb.txt", "dl=1"},  // an encoded "?" is part of the path
        {"/f/a+b%20c.txt", "/f/a+b%20c.txt", ""},
        {"?k=x", "", "k=x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        // The split has to come before percent-decoding. If "/f/a%3Fb.txt?dl=1" were decoded
        // first, the "?" inside the file name would end the path at "/f/a". Later question marks
        // stay in the query, so "/x?a=1?b=2" gives "a=1?b=2".
        const auto t = zv_core::split_target(c.target);
        EXPECT_EQ(t.path, c.path);
        EXPECT_EQ(t.query, c.query);
    }
}

// Decoding has two effects: escapes become bytes, and bytes that are not valid UTF-8 become
// U+FFFD, whether they came from an escape or were sent raw. A "%" without two hex digits after it
// is no error and stays as text.
TEST(HttpPercentDecode, EscapesAndInvalidSequences) {
    const struct {
        // The texts are std::string rather than const char* because the last row expects a single
        // NUL byte, which a C string would lose.
        std::string text;
        // With this flag set, a "+" becomes a blank but "%2B" must still give "+". Turning plus
        // signs into blanks after the escapes are decoded would break that row.
        bool plus_is_space;
        std::string decoded;
    } cases[] = {
        {"", false, ""},
        {"%E7%85%A7%E7%89%87%201.jpg", false, "照片 1.jpg"},
        {"%e7%85%a7", false, "照"},
        {"照片", false, "照片"},
        {"a+b", false, "a+b"},  // a path keeps "+" as sent
        {"a+b", true, "a b"},   // a query reads it as a blank
        {"%2B", true, "+"},
        {"%zz", false, "%zz"},
        {"%4g", false, "%4g"},
        {"%", false, "%"},
        {"abc%", false, "abc%"},
        {"abc%4", false, "abc%4"},
        {"%%41", false, "%A"},
        {"%252e", false, "%2e"},  // decoded once, never twice
        {"%2e%2e%2F", false, "../"},
        // An overlong "." must not come out as a dot.
        {"%c0%ae", false, "\uFFFD\uFFFD"},
        {"%FF", false, "\uFFFD"},
        {"%E7%85", false, "\uFFFD"},  // a cut sequence is one replacement
        {"%E7%85x", false, "\uFFFDx"},
        {"bad\xff", false, "bad\uFFFD"},
        {"%00", false, "\0"s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + (c.plus_is_space ? " (query)" : " (path)"));
        // In "%%41" the first "%" is followed by "%4", which is no hex pair, so it is kept and
        // reading goes on at the next character, where "%41" gives "A". In "%252e" the "%25" gives
        // "%", and the "2e" behind it is already past the point of decoding.
        EXPECT_EQ(zv_core::percent_decode(c.text, c.plus_is_space), c.decoded);
    }
}

// Pieces are cut at "&" and at their first "=" before either side is decoded, so an escaped
// separator stays data. Names are decoded as well as values: "n%61me=x" is found under "name".
TEST(HttpParseQuery, FirstNonEmptyValueCounts) {
    using Params = std::map<std::string, std::string>;
    const struct {
        const char* query;
        // A parameter without a value is missing from the map, not present with an empty string. A
        // caller can therefore take presence as "has a value". A lone blank, as from "a=+", counts
        // as a value.
        Params params;
    } cases[] = {
        {"", {}},
        {"&&", {}},
        {"dir=a&name=b", {{"dir", "a"}, {"name", "b"}}},
        {"a=1&&b=2", {{"a", "1"}, {"b", "2"}}},
        {"k=1&k=2", {{"k", "1"}}},
        {"k=&k=2", {{"k", "2"}}},  // an empty value is absent, so it cannot win
        {"k=", {}},
        {"k", {}},
        {"k&dl=1", {{"dl", "1"}}},
        {"dl=0", {{"dl", "0"}}},  // any value that is there counts
        {"name=a+b%2Bc", {{"name", "a b+c"}}},
        {"dir=%E5%AD%90%2F%2Fx", {{"dir", "子//x"}}},
        {"n%61me=x", {{"name", "x"}}},
        {"a=b=c", {{"a", "b=c"}}},
        {"a=1;b=2", {{"a", "1;b=2"}}},  // only "&" separates
        {"a=%c0%ae", {{"a", "\uFFFD\uFFFD"}}},
        {"a=+", {{"a", " "}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        // The whole map is compared, so a stray extra key fails the case just as a wrong value
        // does.
        EXPECT_EQ(zv_core::parse_query(c.query), c.params);
    }
}

// ---------------------------------------------------------------- cookies

TEST(HttpCookie, OnlyTheExactCookieNameGivesItsValues) {
    // The code mixes upper case, lower case, digits, "-" and "_", so a lookup that folds case or
    // stops at punctuation fails the rows below.
    const std::string secret = "Ab-_12cdEF34";
    const struct {
        std::string header;
        bool matches;
    } cases[] = {
        {"zv=Ab-_12cdEF34", true},
        {"  zv=Ab-_12cdEF34  ", true},
        {"\tzv=Ab-_12cdEF34\t", true},
        {"a=1; zv=Ab-_12cdEF34; b=2", true},
        {"a=1;zv=Ab-_12cdEF34", true},
        {"zv=old; zv=Ab-_12cdEF34", true},  // some piece carries the current pass code
        {"zv=Ab-_12cdEF34; zv=old", true},
        {"", false},
        {"zv", false},
        {"zv=", false},
        {"Ab-_12cdEF34", false},
        {"ZV=Ab-_12cdEF34", false},
        {"zvx=Ab-_12cdEF34", false},
        {"xzv=Ab-_12cdEF34", false},
        {"zv =Ab-_12cdEF34", false},
        {"zv= Ab-_12cdEF34x", false},
        {"zv=Ab-_12cdEF3", false},
        {"zv=Ab-_12cdEF345", false},
        {"zv==Ab-_12cdEF34", false},
        {"zv=ab-_12cdef34", false},
        {"zv=\"Ab-_12cdEF34\"", false},  // no unquoting
        {"zv=Ab-_12cdEF%334", false},    // no percent-decoding
        {"a=zv=Ab-_12cdEF34", false},
        {"zv=old, zv=Ab-_12cdEF34", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        // The name must match exactly and in case, with no blank before the "=". For
        // "zv==Ab-_12cdEF34" the value starts after the first "=", so it keeps the second one and
        // differs from the secret.
        const auto values = zv_core::cookie_values(c.header, "zv");
        // A header may carry the same name twice, for example when an old cookie is still around,
        // so a match anywhere among the values is enough and their order does not matter. The test
        // leaves open whether "zv=" gives an empty value or none.
        EXPECT_EQ(std::count(values.begin(), values.end(), secret) > 0, c.matches);
    }
}

TEST(HttpCookie, ValueOutsideAsciiNeverMatches) {
    // Even a byte-for-byte equal value: a pass code is pure ASCII.
    for (const std::string& secret : {"caf\xC3\xA9"s, "\xE7\x85\xA7\xE7\x89\x87"s, "ab\xFF"s}) {
        SCOPED_TRACE(secret);
        // Both arguments are the same string, so a plain comparison would say true. The refusal
        // can only come from the bytes above 0x7F.
        EXPECT_FALSE(zv_core::same_secret(secret, secret));
    }
}

// ---------------------------------------------------------------- ranges

TEST(HttpRange, OneRangeAgainstAThousandBytes) {
    using Kind = RangeRequest::Kind;
    // The header rows fall into three groups: a range that can be served, a well-formed one that
    // cannot, and text that is not a single plain range and is ignored.
    const struct {
        const char* header;
        Kind kind;
        // Both ends are inclusive offsets, so "bytes=0-0" is one byte and the last offset of a
        // 1000-byte file is 999. The zeros in the other rows are only fillers.
        std::uint64_t first, last;
    } cases[] = {
        {"bytes=100-199", Kind::partial, 100, 199},
        {"  bytes=100-199\t", Kind::partial, 100, 199},
        {"bytes=0-0", Kind::partial, 0, 0},
        {"bytes=0-999", Kind::partial, 0, 999},
        {"bytes=999-999", Kind::partial, 999, 999},
        {"bytes=900-", Kind::partial, 900, 999},
        {"bytes=0-", Kind::partial, 0, 999},
        {"bytes=900-5000", Kind::partial, 900, 999},  // last capped at the end
        {"bytes=-500", Kind::partial, 500, 999},
        {"bytes=-1000", Kind::partial, 0, 999},
        {"bytes=-5000", Kind::partial, 0, 999},  // never before the start
        {"bytes=007-010", Kind::partial, 7, 10},
        {"bytes=0-99999999999999999999999", Kind::partial, 0, 999},
        {"bytes=-99999999999999999999999", Kind::partial, 0, 999},
        {"bytes=200-100", Kind::unsatisfiable, 0, 0},
        {"bytes=1000-", Kind::unsatisfiable, 0, 0},
        {"bytes=1000-2000", Kind::unsatisfiable, 0, 0},
        {"bytes=5000000-", Kind::unsatisfiable, 0, 0},
        {"bytes=-0", Kind::unsatisfiable, 0, 0},
        {"bytes=18446744073709551615-", Kind::unsatisfiable, 0, 0},
        {"bytes=18446744073709551616-", Kind::unsatisfiable, 0, 0},
        {"bytes=99999999999999999999999-1", Kind::unsatisfiable, 0, 0},
        // Anything else asks for the whole file.
        {"", Kind::whole, 0, 0},
        {"bytes=", Kind::whole, 0, 0},
        {"bytes=-", Kind::whole, 0, 0},
        {"bytes=0-1,5-6", Kind::whole, 0, 0},
        {"bytes=0-1, 5-6", Kind::whole, 0, 0},
        {"bytes=--6", Kind::whole, 0, 0},
        {"bytes=-6-", Kind::whole, 0, 0},
        {"bytes=1-2-3", Kind::whole, 0, 0},
        {"bytes=1", Kind::whole, 0, 0},
        {"bytes=a-b", Kind::whole, 0, 0},
        {"bytes=1 -2", Kind::whole, 0, 0},
        {"bytes= 1-2", Kind::whole, 0, 0},
        {"bytes=+1-2", Kind::whole, 0, 0},
        {"bytes=0x10-20", Kind::whole, 0, 0},
        {"items=0-1", Kind::whole, 0, 0},
        {"Bytes=0-1", Kind::whole, 0, 0},
        {"bytes 0-1", Kind::whole, 0, 0},
        {"bytes=0-1;", Kind::whole, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        // A suffix counts from the end: "-500" starts at 1000 - 500 = 500, and a longer suffix
        // than the file starts at 0. Numbers too big for 64 bits must act as very large ones. If
        // 18446744073709551616 wrapped to 0, "bytes=18446744073709551616-" would serve the whole
        // file as a partial answer instead of being unsatisfiable.
        const RangeRequest r = zv_core::parse_range(c.header, 1000);
        EXPECT_EQ(r.kind, c.kind);
        // The offsets mean something only for a partial range, so the test does not pin what the
        // parser leaves in them otherwise.
        if (c.kind == Kind::partial) {
            EXPECT_EQ(r.first, c.first);
            EXPECT_EQ(r.last, c.last);
        }
    }
}

// The size has to be looked at before the range. On an empty file, size - 1 in unsigned arithmetic
// would be a huge last offset, and "bytes=-0", unsatisfiable on 1000 bytes, is expected to be
// ignored here.
TEST(HttpRange, TinyAndEmptyFiles) {
    using Kind = RangeRequest::Kind;
    const struct {
        std::uint64_t size;
        const char* header;
        Kind kind;
        std::uint64_t first, last;
    } cases[] = {
        {1, "bytes=0-", Kind::partial, 0, 0},
        {1, "bytes=-1", Kind::partial, 0, 0},
        {1, "bytes=0-100", Kind::partial, 0, 0},
        {1, "bytes=1-", Kind::unsatisfiable, 0, 0},
        // An empty file has no byte to point at: it is always sent whole.
        {0, "bytes=0-0", Kind::whole, 0, 0},
        {0, "bytes=0-", Kind::whole, 0, 0},
        {0, "bytes=-5", Kind::whole, 0, 0},
        {0, "bytes=5-", Kind::whole, 0, 0},
        {0, "bytes=-0", Kind::whole, 0, 0},
    };
    for (const auto& c : cases) {
        // The size is part of the trace because the same header appears with both sizes and would
        // not tell the cases apart.
        SCOPED_TRACE(std::string(c.header) + " on " + std::to_string(c.size) + " bytes");
        const RangeRequest r = zv_core::parse_range(c.header, c.size);
        EXPECT_EQ(r.kind, c.kind);
        if (c.kind == Kind::partial) {
            EXPECT_EQ(r.first, c.first);
            EXPECT_EQ(r.last, c.last);
        }
    }
}

// ---------------------------------------------------------------- file headers

bool printable_ascii(std::string_view s) {
    // Bytes from 0x80 up fail whether char is signed or not: as signed values they are negative
    // and miss the lower bound, as unsigned ones they miss the upper. Line breaks, tabs and DEL
    // fail too.
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

// The name is sent twice. The quoted fallback puts "_" for what is not ASCII and for characters
// such as "?" and the quote, while filename* carries the full name as percent-encoded UTF-8.
// There, blanks, brackets and ";" are escaped too, though the fallback keeps them.
TEST(HttpContentDisposition, FallbackAndEncodedName) {
    const struct {
        std::string name;
        bool attachment;
        std::string header;
    } cases[] = {
        {"照片 1.jpg", true, "attachment; filename=\"__ 1.jpg\"; filename*=UTF-8''%E7%85%A7%E7%89%87%201.jpg"},
        {"report.pdf", false, "inline; filename=\"report.pdf\"; filename*=UTF-8''report.pdf"},
        {"a_b-c~d.TXT", false, "inline; filename=\"a_b-c~d.TXT\"; filename*=UTF-8''a_b-c~d.TXT"},
        // One "_" per character, not per byte, so the fallback keeps the length.
        {"naïve café.txt", true,
         "attachment; filename=\"na_ve caf_.txt\"; filename*=UTF-8''na%C3%AFve%20caf%C3%A9.txt"},
        {"😀.png", false, "inline; filename=\"_.png\"; filename*=UTF-8''%F0%9F%98%80.png"},
        {"a?b\"c.txt", false, "inline; filename=\"a_b_c.txt\"; filename*=UTF-8''a%3Fb%22c.txt"},
        {"100% (1);x.txt", false,
         "inline; filename=\"100% (1);x.txt\"; filename*=UTF-8''100%25%20%281%29%3Bx.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(zv_core::content_disposition(c.name, c.attachment), c.header);
    }
}

// These names have no fixed expected header. The test checks rules that must hold for any name:
// one printable line, exactly one quoted string, and filename* right behind it.
TEST(HttpContentDisposition, HostileNamesNeverBreakTheHeader) {
    // The array holds std::string so that the name with a NUL keeps the bytes after it; its "s"
    // suffix serves the same purpose.
    const std::string names[] = {
        "evil\"\r\nSet-Cookie: zv=x.txt",
        "\r\n\r\n<html>.txt",
        "tab\there\x01\x1f\x7f.txt",
        "quote\".txt\"",
        "\"",
        "nul\0byte.txt"s,
        "bad\xff\xfe utf8.txt",
        "照片\r\n1.jpg",
        "ends in a backslash\\",  // Linux allows it in a name
    };
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        for (const bool attachment : {true, false}) {
            const std::string h = zv_core::content_disposition(name, attachment);
            EXPECT_TRUE(printable_ascii(h)) << h;
            // Only the two quotes around the fallback: none leaks from the name.
            EXPECT_EQ(std::count(h.begin(), h.end(), '"'), 2) << h;
            const auto star = h.find("; filename*=UTF-8''");
            // This has to stop the test, not just report: the checks below index back from this
            // position, which would be out of bounds if nothing was found.
            ASSERT_NE(star, std::string::npos);
            EXPECT_EQ(h[star - 1], '"') << "the fallback ends right before filename*";
            // In a quoted string a backslash escapes the next character. A name ending in one,
            // copied as it is, would swallow the closing quote and pull the filename* part into
            // the fallback.
            EXPECT_NE(h[star - 2], '\\') << "the closing quote must not be escaped";
        }
    }
}

// Only the text after the last dot decides, so "a.tar.zip" is a zip. A name without a dot has no
// extension even if it reads like one, as "jpg" does. Text types also name their charset; unknown
// ones fall back to plain bytes.
TEST(HttpContentType, ByExtensionIgnoringCase) {
    const struct {
        const char* name;
        const char* type;
    } cases[] = {
        {"photo.jpg", "image/jpeg"},
        {"PHOTO.JPG", "image/jpeg"},
        {"照片 1.Jpeg", "image/jpeg"},
        {"clip.Mp4", "video/mp4"},
        {"song.mp3", "audio/mpeg"},
        {"doc.pdf", "application/pdf"},
        {"a.tar.zip", "application/zip"},
        {"data.json", "application/json"},
        {"notes.txt", "text/plain; charset=utf-8"},
        {"Notes.TXT", "text/plain; charset=utf-8"},
        {"page.html", "text/html; charset=utf-8"},
        {"table.csv", "text/csv; charset=utf-8"},
        {"file.unknownext", "application/octet-stream"},
        {"README", "application/octet-stream"},
        {"trailing.", "application/octet-stream"},
        {"jpg", "application/octet-stream"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(zv_core::content_type(c.name), c.type);
    }
}

TEST(HttpDate, GmtFormat) {
    using namespace std::chrono;
    const struct {
        // Milliseconds allow cases between two whole seconds. The header has no fraction, so a
        // time must go down to the second before it: 999 ms past stays at :37, and 500 ms before
        // 1970 is 23:59:59, where rounding toward zero would give 00:00:00.
        sys_time<milliseconds> when;
        const char* text;
    } cases[] = {
        {sys_seconds{seconds{784111777}}, "Sun, 06 Nov 1994 08:49:37 GMT"},
        {sys_seconds{seconds{784111777}} + milliseconds{999}, "Sun, 06 Nov 1994 08:49:37 GMT"},
        {sys_seconds{}, "Thu, 01 Jan 1970 00:00:00 GMT"},
        {sys_seconds{seconds{951782400}}, "Tue, 29 Feb 2000 00:00:00 GMT"},
        {sys_seconds{seconds{1700000000}}, "Tue, 14 Nov 2023 22:13:20 GMT"},
        {sys_seconds{seconds{4102444799}}, "Thu, 31 Dec 2099 23:59:59 GMT"},
        {sys_seconds{} - milliseconds{500}, "Wed, 31 Dec 1969 23:59:59 GMT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(zv_core::http_date(time_point_cast<system_clock::duration>(c.when)), c.text);
    }
}

// ---------------------------------------------------------------- validators of a served file

TEST(FileValidators, TagAndDateOfAStamp) {
    // 5 GiB + 7 bytes, changed 1994-11-06 08:49:37.123456789 (and before 1970).
    const zv_core::platform::FileStamp stamp{5368709127, 784111777123456789, 0x1234abcd};
    // The tag is size, change time in nanoseconds and id, in lower-case hex joined by "-". The
    // size 5368709127 is 140000007, which also shows that sizes beyond 32 bits are not cut. The
    // quotes belong to the tag.
    EXPECT_EQ(zv_core::entity_tag(stamp), "\"140000007-ae1b981c3a4d715-1234abcd\"");
    EXPECT_EQ(zv_core::last_modified(stamp), "Sun, 06 Nov 1994 08:49:37 GMT");
    // One nanosecond before 1970 already belongs to the previous second, so negative stamps must
    // round down too.
    EXPECT_EQ(zv_core::last_modified({1, -1, 1}), "Wed, 31 Dec 1969 23:59:59 GMT");
    // Any one of the three makes another tag.
    for (const zv_core::platform::FileStamp& other :
         {zv_core::platform::FileStamp{5368709126, stamp.mtime_ns, stamp.id},
          zv_core::platform::FileStamp{stamp.size, stamp.mtime_ns + 1, stamp.id},
          zv_core::platform::FileStamp{stamp.size, stamp.mtime_ns, stamp.id + 1}})
        EXPECT_NE(zv_core::entity_tag(other), zv_core::entity_tag(stamp));
}

TEST(FileValidators, IfNoneMatchComparesWeakly) {
    // The tag is passed with its quotes, in the form it has in the header, so the unquoted a-b-c
    // does not match.
    const std::string tag = "\"a-b-c\"";
    const struct {
        const char* header;
        bool hit;
    } cases[] = {
        {"\"a-b-c\"", true},
        {"W/\"a-b-c\"", true},
        {"*", true},
        {" * ", true},
        {"\"x\", \"a-b-c\"", true},
        {"\"x\",W/\"a-b-c\"", true},
        {"\"x\" , , \"a-b-c\"", true},
        {"\"x,y\", \"a-b-c\"", true},  // a comma inside a tag is part of it
        {"\"a-b-c", false},
        {"a-b-c", false},
        {"\"a-b-c-d\"", false},
        {"\"A-B-C\"", false},
        {"\"x\" \"a-b-c\"", false},      // no comma: malformed
        {"\"x\", a, \"a-b-c\"", false},  // an unquoted element ends the list
        {"*, \"x\"", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        // The list is read from the left and a malformed element ends the reading without a hit,
        // even when the right tag follows. A "*" counts only when it is the whole header, apart
        // from blanks around it.
        EXPECT_EQ(zv_core::none_match(c.header, tag), c.hit);
    }
}

TEST(FileValidators, IfRangeNeedsTheExactTagOrDate) {
    const std::string tag = "\"a-b-c\"";
    const std::string date = "Sun, 06 Nov 1994 08:49:37 GMT";
    // A range may only continue a copy that is byte for byte the same, so a weak tag, good enough
    // for If-None-Match, is refused here. Nor is there a list or a "*".
    const struct {
        std::string header;
        bool valid;
    } cases[] = {
        {tag, true},
        {date, true},
        {" " + tag + " ", true},
        {"W/" + tag, false},  // strong comparison only
        {"\"a-b-d\"", false},
        {"Sun, 06 Nov 1994 08:49:38 GMT", false},
        {"Sunday, 06-Nov-94 08:49:37 GMT", false},  // the same time, another text
        {"*", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        // The date is compared as text and not as a time, so a client has to send back the
        // Last-Modified string it was given.
        EXPECT_EQ(zv_core::range_still_valid(c.header, tag, date), c.valid);
    }
}

// ---------------------------------------------------------------- pass codes

TEST(TokenNew, TwelveUrlSafeCharactersFreshEachTime) {
    // These are 64 characters, none of which needs escaping in a query or quoting in a cookie, so
    // the code can go into a link as it is.
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    const std::string a = zv_core::new_token();
    const std::string b = zv_core::new_token();
    for (const std::string& t : {a, b}) {
        SCOPED_TRACE(t);
        EXPECT_EQ(t.size(), 12u);
        EXPECT_EQ(t.find_first_not_of(alphabet), std::string::npos);
    }
    // Two calls in a row must differ, which a constant or a code taken from a clock with whole
    // seconds would fail.
    EXPECT_NE(a, b);
}

// The wrong guesses differ in one place each: the first byte, the last byte, case or length. The
// doubled code would pass a comparison that wraps around the secret, and the one with a NUL behind
// it would pass one that treats both as C strings.
TEST(TokenSameSecret, EqualOnlyWhenEveryByteIsEqual) {
    const struct {
        std::string secret, guess;
        bool same;
    } cases[] = {
        {"Ab-_12cdEF34", "Ab-_12cdEF34", true},
        {"Ab-_12cdEF34", "Ab-_12cdEF35", false},
        {"Ab-_12cdEF34", "bb-_12cdEF34", false},
        {"Ab-_12cdEF34", "ab-_12cdEF34", false},
        {"Ab-_12cdEF34", "Ab-_12cdEF3", false},
        {"Ab-_12cdEF34", "Ab-_12cdEF34\0"s, false},
        {"Ab-_12cdEF34", "", false},
        {"Ab-_12cdEF34", "Ab-_12cdEF34Ab-_12cdEF34", false},
        {"abc", "ab\xE3", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.secret + " vs " + c.guess);
        // In the last row 0xE3 is "c" (0x63) with the top bit set, so a comparison that drops that
        // bit would wrongly accept it.
        EXPECT_EQ(zv_core::same_secret(c.secret, c.guess), c.same);
    }
}

TEST(TokenRandomHex, LowerCaseHexOfTheAskedLength) {
    const std::string a = zv_core::random_hex(4);
    // The argument counts random bytes and not digits: 4 bytes give 8 hex digits.
    EXPECT_EQ(a.size(), 8u);
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
    // The longer length is used here because two 4-byte values could be equal by chance, about
    // once in four billion runs; with 16 bytes that is out of the question.
    EXPECT_NE(zv_core::random_hex(16), zv_core::random_hex(16));
}

}  // namespace
