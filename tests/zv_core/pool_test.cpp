// The share pool's name and path rules, its listing and summary, on this
// system's leaves; the recycle bin and the default pool folder are tested
// per system in pool_posix_test.cpp and pool_win_test.cpp.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "file_setup.hpp"
#include "temp_dir.hpp"
#include "test_system.hpp"
#include "zv_core/pool/pool.hpp"
#include "zv_core/text/text.hpp"

namespace {

using namespace zv_test;
using namespace std::string_literals;
using zv_core::clean_name;
using zv_core::FileEntry;
using zv_core::Listing;

std::string repeat(std::string_view piece, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += piece;
    return out;
}

std::size_t code_points(std::string_view s) {
    return zv_core::utf8_decode(s).size();
}

// Sets a modification time exactly, so ordering tests never wait for the clock.
void set_mtime(const fs::path& p, std::chrono::milliseconds since_epoch) {
    const std::chrono::sys_time<std::chrono::milliseconds> when{since_epoch};
    fs::last_write_time(p, std::chrono::file_clock::from_sys(when));
}

// ---------------------------------------------------------------- fmt_size

TEST(PoolFmtSize, UnitsAndRounding) {
    const struct {
        std::optional<double> n;
        const char* text;
    } cases[] = {
        {std::nullopt, "0 B"},
        {0, "0 B"},
        {1, "1 B"},
        {1023, "1023 B"},
        {1023.9, "1023 B"},  // bytes show the whole part only
        {1024, "1.0 KB"},
        {1536, "1.5 KB"},
        {1048575, "1024.0 KB"},  // just under a MiB stays in KB
        {1048576, "1.0 MB"},
        {1536000, "1.5 MB"},
        {1073741824, "1.0 GB"},
        {1099511627776, "1024.0 GB"},  // nothing above GB
        {5 * 1099511627776.0, "5120.0 GB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(zv_core::fmt_size(c.n), c.text);
    }
}

// ---------------------------------------------------------------- split_ext

TEST(PoolSplitExt, ExtensionNeedsSomethingOtherThanDotsBeforeIt) {
    const struct {
        const char* name;
        const char* base;
        const char* ext;
    } cases[] = {
        {"a.tar.gz", "a.tar", ".gz"},
        {"照片 1.jpg", "照片 1", ".jpg"},
        {".env", ".env", ""},
        {"..x", "..x", ""},
        {"...", "...", ""},
        {".a.b", ".a", ".b"},
        {"...a.b", "...a", ".b"},
        {"a..b", "a.", ".b"},
        {"x.", "x", "."},
        {"noext", "noext", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [base, ext] = zv_core::split_ext(c.name);
        EXPECT_EQ(base, c.base);
        EXPECT_EQ(ext, c.ext);
    }
}

// ---------------------------------------------------------------- clean_name

TEST(CleanName, PathsBadCharactersAndWhiteSpace) {
    const struct {
        std::string raw;
        std::string cleaned;
    } cases[] = {
        {"..\\..\\a/b<c>.txt", "b_c_.txt"},
        {"a/b/c.txt", "c.txt"},
        {"C:\\Users\\me\\x.png", "x.png"},
        {"a:b|c?d*e\"f<g>h.txt", "a_b_c_d_e_f_g_h.txt"},
        {"a\tb\nc\x01\x1f.txt", "a_b_c__.txt"},
        {"a\0b.txt"s, "a_b.txt"},
        {"a\x7f.txt", "a\x7f.txt"},  // DEL is not one of the refused characters
        // Control characters become "_" before trimming, so a leading tab stays as "_".
        {"\tname.txt", "_name.txt"},
        {"  a b.txt  ", "a b.txt"},
        {"\u3000報告.pdf\u3000", "報告.pdf"},  // ideographic space
        {"\u00a0x.txt\u2003", "x.txt"},
        {"name.txt. . .", "name.txt"},
        {"name.txt. ", "name.txt"},
        // Names the pool would hide get a visible "_" in front.
        {" .env", "_.env"},
        {"...hidden", "_...hidden"},
        {"~$report.docx", "_~$report.docx"},
        {"desktop.ini", "_desktop.ini"},
        {"Thumbs.db", "_Thumbs.db"},
        {".x.zvpart", "_.x.zvpart_"},
        {"照片 1.JPG", "照片 1.JPG"},  // letter case is never changed
        {"MiXeD.Txt", "MiXeD.Txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(clean_name(c.raw), c.cleaned);
    }
}

TEST(CleanName, RefusedNames) {
    for (const std::string& raw : {""s, " . "s, "."s, ".."s, "..."s, "   "s, "\u3000"s, "a/"s, "dir\\"s,
                                  "..\\..\\"s, ". . ."s}) {
        SCOPED_TRACE(raw);
        EXPECT_EQ(clean_name(raw), "");
    }
}

TEST(CleanName, ReservedDeviceStems) {
    const struct {
        const char* raw;
        const char* cleaned;
    } cases[] = {
        {"CON.txt", "_CON.txt"},
        {"con", "_con"},
        {"Aux.tar.gz", "_Aux.tar.gz"},  // the stem ends at the first dot
        {"nul.", "_nul"},               // the trailing dot goes first
        {"PRN ", "_PRN"},
        {"com1.log", "_com1.log"},
        {"LPT9", "_LPT9"},
        {"CON .txt", "CON .txt"},  // the stem is "CON " with its blank
        {"COM0.txt", "COM0.txt"},
        {"LPT10.txt", "LPT10.txt"},
        {"CONFIG.sys", "CONFIG.sys"},
        {"xcon.txt", "xcon.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(clean_name(c.raw), c.cleaned);
    }
}

TEST(CleanName, PartSuffixNeverSurvives) {
    const struct {
        const char* raw;
        const char* cleaned;
    } cases[] = {
        {"x.zvpart", "x.zvpart_"},
        {"X.ZvPart", "X.ZvPart_"},
        {"x.zvpart  ", "x.zvpart_"},
        {"con.zvpart", "_con.zvpart_"},
        {"x.zvpart.txt", "x.zvpart.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        const std::string cleaned = clean_name(c.raw);
        EXPECT_EQ(cleaned, c.cleaned);
        EXPECT_FALSE(zv_core::hidden(fs::path("/nowhere") / cleaned, cleaned)) << "an upload must stay visible";
    }
}

TEST(CleanName, LongNamesAreCutKeepingTheExtension) {
    const std::string cjk = "照";     // 3 bytes, one UTF-16 unit
    const std::string emoji = "😀";  // 4 bytes, two UTF-16 units
    const struct {
        std::string raw;
        std::string cleaned;
        std::optional<std::string> on_windows = std::nullopt;  // where NTFS counts otherwise than Linux
    } cases[] = {
        // Characters count, not bytes: ASCII is cut at 200.
        {repeat("a", 200), repeat("a", 200)},
        {repeat("a", 201), repeat("a", 200)},
        {repeat("a", 300) + ".txt", repeat("a", 196) + ".txt"},
        // An extension over 20 characters keeps its first 20, dot included.
        {repeat("a", 250) + "." + repeat("e", 30), repeat("a", 180) + "." + repeat("e", 19)},
        {"a." + repeat("e", 250), "a." + repeat("e", 19)},
        // A cut that ends in a blank or a dot loses it, as step one did.
        {repeat("a", 199) + " " + repeat("b", 50), repeat("a", 199)},
        {repeat("a", 250) + "." + repeat("e", 18) + " z", repeat("a", 180) + "." + repeat("e", 18)},
        {repeat("a", 250) + ".zvpart" + repeat(" ", 13) + "z", repeat("a", 180) + ".zvpart_"},
        // Linux counts bytes: at most 240, cut at a character boundary.
        // NTFS counts UTF-16 units, so there the 200 characters decide,
        // unless characters beyond the first 65536 take two units each.
        {repeat(cjk, 80), repeat(cjk, 80)},
        {repeat(cjk, 81), repeat(cjk, 80), repeat(cjk, 81)},
        {repeat(cjk, 100) + ".txt", repeat(cjk, 78) + ".txt", repeat(cjk, 100) + ".txt"},
        {repeat(cjk, 300) + ".txt", repeat(cjk, 78) + ".txt", repeat(cjk, 196) + ".txt"},
        {repeat(emoji, 61) + ".png", repeat(emoji, 59) + ".png", repeat(emoji, 61) + ".png"},
        {repeat(emoji, 130) + ".png", repeat(emoji, 59) + ".png", repeat(emoji, 118) + ".png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw.substr(0, 12) + "... (" + std::to_string(c.raw.size()) + " bytes)");
        EXPECT_EQ(clean_name(c.raw), ON_WINDOWS && c.on_windows ? *c.on_windows : c.cleaned);
    }
}

TEST(CleanName, ThreeHundredChineseCharactersKeepJpg) {
    const std::string raw = repeat("照片", 150) + ".jpg";
    const std::string cleaned = clean_name(raw);
    EXPECT_TRUE(cleaned.ends_with(".jpg"));
    // Cut as little as the limits allow, and never inside a character: to
    // 200 characters on NTFS, and to 78 more ".jpg" in Linux's 240 bytes.
    EXPECT_EQ(code_points(cleaned), ON_WINDOWS ? 200u : 82u);
    EXPECT_EQ(zv_core::utf8_sanitize(cleaned), cleaned);
    EXPECT_TRUE(raw.starts_with(cleaned.substr(0, cleaned.size() - 4)));
}

TEST(CleanName, EveryResultIsAStorableName) {
    const std::string names[] = {
        "..\\..\\evil.txt", "a/b/c", repeat("é", 300), repeat("x", 10) + "\x01\x02", "CON",
        "bad\xff\xfe.txt",  // invalid UTF-8 from a phone
        repeat("照", 300) + ".jpg", repeat("😀", 300), "~$lock.docx", "<>:\"/\\|?*",
    };
    TempDir dir;
    const bool long_names_kept = keeps_long_names(dir.path());
    for (const auto& raw : names) {
        SCOPED_TRACE(raw.substr(0, 16));
        const std::string cleaned = clean_name(raw);
        if (cleaned.empty()) continue;
        EXPECT_EQ(cleaned.find_first_of("<>:\"/\\|?*"), std::string::npos);
        EXPECT_EQ(zv_core::utf8_sanitize(cleaned), cleaned);
        EXPECT_LE(code_points(cleaned), 200u);
        EXPECT_LE(stored_length(cleaned), 240u);
        if (!long_names_kept && cleaned.size() > 255) continue;
        // The real test: the system takes the name, even with a collision number added.
        write_file(dir.path() / u8(cleaned), "x");
        const fs::path numbered = zv_core::unique_path(dir.path(), cleaned);
        EXPECT_NO_THROW(write_file(numbered, "y"));
    }
}

// ---------------------------------------------------------------- unique_path

TEST(PoolUniquePath, CollisionsAreNumbered) {
    const struct {
        std::vector<std::string> existing;
        std::string name;
        std::string expected;
        const char* on_windows = nullptr;  // where Windows' names, blind to case, decide otherwise
    } cases[] = {
        {{}, "照片 1.jpg", "照片 1.jpg"},
        {{"照片 1.jpg"}, "照片 1.jpg", "照片 1 (1).jpg"},
        {{"照片 1.jpg", "照片 1 (1).jpg"}, "照片 1.jpg", "照片 1 (2).jpg"},
        {{"a.tar.gz"}, "a.tar.gz", "a.tar (1).gz"},
        {{".env"}, ".env", ".env (1)"},
        {{"notes"}, "notes", "notes (1)"},
        // A gap left by a deleted file is filled before the next number is used.
        {{"x.jpg", "x (2).jpg", "x (3).jpg"}, "x.jpg", "x (1).jpg"},
        // Only the name itself counts; its numbered siblings alone do not.
        {{"x (1).jpg"}, "x.jpg", "x.jpg"},
        // The system's own test decides: Linux names are case-sensitive.
        {{"photo.jpg"}, "Photo.jpg", "Photo.jpg", "Photo (1).jpg"},
        {{"PHOTO (1).JPG", "photo.jpg"}, "Photo.jpg", "Photo.jpg", "Photo (2).jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " with " + std::to_string(c.existing.size()) + " existing");
        TempDir dir;
        for (const auto& e : c.existing) write_file(dir / e, "taken");
        const std::string expected = ON_WINDOWS && c.on_windows ? c.on_windows : c.expected;
        EXPECT_EQ(zv_core::unique_path(dir.path(), c.name), dir / expected);
    }
}

TEST(PoolUniquePath, FoldersCountAsTaken) {
    TempDir dir;
    fs::create_directory(dir / "photos");
    EXPECT_EQ(zv_core::unique_path(dir.path(), "photos"), dir / "photos (1)");
}

TEST(PoolUniquePath, DanglingLinksCountAsTaken) {
    TempDir dir;
    // A link to nowhere would be replaced by a rename onto it; it is taken.
    write_file(dir / "x.jpg", "1");
    if (!make_file_link(dir / "missing-target", dir / "link.txt") || !make_file_link(dir / "gone", dir / "x (1).jpg"))
        GTEST_SKIP() << "this system makes no links here";

    EXPECT_EQ(zv_core::unique_path(dir.path(), "link.txt"), dir / "link (1).txt");
    EXPECT_EQ(zv_core::unique_path(dir.path(), "x.jpg"), dir / "x (2).jpg");
}

// ---------------------------------------------------------------- inside

TEST(PoolInside, ComponentWiseWithTheSystemsCaseAndSeparators) {
    const struct {
        const char* root;
        const char* path;
        bool on_linux;
        bool on_windows;
    } cases[] = {
        {"/x/pool", "/x/pool", true, true},
        {"/x/pool", "/x/pool/", true, true},
        {"/x/pool/", "/x/pool", true, true},
        {"/x/pool", "/x/pool/sub/f.txt", true, true},
        {"/x/pool/", "/x/pool/sub", true, true},
        {"/", "/x/pool", true, true},
        {"/x/pool", "/x/pool2", false, false},  // no text-prefix match
        {"/x/pool", "/x/pool-secret/key.txt", false, false},
        {"/x/pool", "/x/poo", false, false},
        {"/x/pool", "/x", false, false},
        {"/x/pool", "/", false, false},
        {"/x/pool", "/y/pool", false, false},
        // Linux names are case-sensitive and take "\" as a letter; Windows
        // folds case and takes "\" as a separator.
        {"/x/pool", "/x/Pool", false, true},
        {"/x/Pool", "/x/pool/a", false, true},
        {"/x/pool", "/x/pool\\evil", false, true},
        {"/x/pool", "x/pool/a", false, false},
        {"C:\\Pool", "C:\\Pool", true, true},
        {"C:\\Pool", "C:\\Pool\\Sub", false, true},
        {"C:\\Pool\\", "c:/pool/sub/f.txt", false, true},
        {"C:\\Pool", "C:\\Pool2\\x", false, false},
        {"C:\\Pool", "D:\\Pool\\Sub", false, false},  // another drive
        {"C:\\Pool", "C:Pool\\Sub", false, false},      // relative to the drive's current folder
        {"\\\\server\\share\\pool", "\\\\SERVER\\Share\\Pool\\a", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.root) + " vs " + c.path);
        EXPECT_EQ(zv_core::inside(c.root, c.path), ON_WINDOWS ? c.on_windows : c.on_linux);
    }
}

// ---------------------------------------------------------------- resolve

// A pool with everything an attacker would try: a secret beside it, a
// sibling whose name extends the pool's, links pointing out and in, and
// the pool reachable through a link of its own. Cases that go through a
// link are left out where the system makes no links.
class ResolveHostile : public ::testing::Test {
protected:
    void SetUp() override {
        base = fs::canonical(tmp.path());
        pool = base / "pool";
        write_file(base / "secret.txt", "SECRET");
        write_file(base / "pool-secret" / "key.txt", "SECRET");
        write_file(pool / "sub" / "f.txt", "inside");
        fs::create_directories(pool / "sub" / "deeper");
        links = make_dir_link(base, pool / "out") && make_file_link(base / "secret.txt", pool / "out-file") &&
                make_dir_link("../pool-secret", pool / "sibling") && make_dir_link(pool / "sub", pool / "in") &&
                // Its target does not exist yet; whatever later appears there is outside.
                make_file_link(base / "later.txt", pool / "dangling-out") &&
                make_file_link("sub/later.txt", pool / "dangling-in") && make_file_link("loop", pool / "loop") &&
                make_dir_link(pool, base / "pool-link");
    }

    // The pool named every way a caller may name it.
    std::vector<fs::path> roots() const {
        std::vector<fs::path> out{pool, fs::path(pool.string() + "/")};
        if (links) out.push_back(base / "pool-link");
        return out;
    }

    TempDir tmp;
    fs::path base, pool;
    bool links = false;
};

TEST_F(ResolveHostile, NamesInsideThePool) {
    const struct {
        std::string rel;
        fs::path expected;
        bool via_link = false;
    } cases[] = {
        {"", pool},
        {"/", pool},
        {"//\\", pool},
        {"sub", pool / "sub"},
        {"sub/", pool / "sub"},
        {"\\sub\\deeper\\", pool / "sub" / "deeper"},
        {"sub//deeper", pool / "sub" / "deeper"},
        {"sub/f.txt", pool / "sub" / "f.txt"},
        {"in", pool / "sub", true},  // links are followed
        {"in/f.txt", pool / "sub" / "f.txt", true},
        {"new.txt", pool / "new.txt"},  // need not exist
        {"dangling-in", pool / "sub" / "later.txt", true},  // a link to nothing yet still names its target
        {"sub/new/more", pool / "sub" / "new" / "more"},
        {"a..b", pool / "a..b"},
        // Windows drops a name's trailing dots: "..." is the folder itself.
        {"...", ON_WINDOWS ? pool : pool / "..."},
        // A detour out and back in ends inside: the final path is what counts.
        {"out/pool/sub", pool / "sub", true},
    };
    for (const fs::path& root : roots()) {
        for (const auto& c : cases) {
            if (c.via_link && !links) continue;
            SCOPED_TRACE(root.string() + " + \"" + c.rel + "\"");
            const auto got = zv_core::resolve(root, c.rel);
            ASSERT_TRUE(got.has_value());
            EXPECT_EQ(*got, c.expected);
        }
    }
}

TEST_F(ResolveHostile, NamesLeadingOutsideOrMalformedGiveNoValue) {
    const std::string cases[] = {
        "..",
        "../",
        "../secret.txt",
        "..\\secret.txt",
        "sub/../../secret.txt",
        "sub/..",
        ".",
        "./sub",
        "sub/./f.txt",
        "../pool-secret/key.txt",
        "..\\pool-secret\\key.txt",
        "C:/Windows/win.ini",
        "C:",
        "sub/a:b",
        "f.txt:stream",
        ":",
        "f.txt::$DATA",
        "\\\\?\\C:\\secret.txt",
        "sub\0/f.txt"s,
        "su\0b"s,
        "\0"s,
        "in/../../secret.txt",
    };
    const std::string through_links[] = {
        "out", "out/secret.txt", "out/pool-secret/key.txt", "out-file", "sibling", "sibling/key.txt",
        "dangling-out", "dangling-out/x", "loop",
    };
    std::vector<std::string> rels(std::begin(cases), std::end(cases));
    if (links) rels.insert(rels.end(), std::begin(through_links), std::end(through_links));
    for (const fs::path& root : roots()) {
        for (const auto& rel : rels) {
            SCOPED_TRACE(root.string() + " + \"" + rel + "\"");
            const auto got = zv_core::resolve(root, rel);
            EXPECT_FALSE(got.has_value()) << "gave " << got.value_or("");
        }
    }
}

TEST_F(ResolveHostile, NoCombinationReachesTheSecrets) {
    // Every mix of the dangerous pieces: whatever resolve answers must lie in the pool.
    const std::string pieces[] = {"..", ".", "out", "sibling", "in", "sub", "pool", "pool-secret",
                                  "secret.txt", "key.txt", "out-file", "dangling-out", "", "%2e%2e"};
    const char* separators[] = {"/", "\\", "//"};
    std::size_t accepted = 0;
    for (const auto& a : pieces)
        for (const auto& b : pieces)
            for (const auto& c : pieces)
                for (const char* sep : separators) {
                    const std::string rel = a + sep + b + sep + c;
                    const auto got = zv_core::resolve(pool, rel);
                    if (!got) continue;
                    ++accepted;
                    SCOPED_TRACE(rel);
                    EXPECT_TRUE(zv_core::inside(pool, *got)) << *got;
                    EXPECT_NE(*got, base / "secret.txt");
                    EXPECT_NE(*got, base / "pool-secret" / "key.txt");
                }
    EXPECT_GT(accepted, 0u) << "the fixture must also allow something";
}

// ---------------------------------------------------------------- hidden

TEST(PoolHidden, NamesHiddenFromPhones) {
    const struct {
        const char* name;
        bool hidden;
    } cases[] = {
        {".env", true},
        {".", true},
        {"~$report.docx", true},
        {"up.bin.1a2b3c4d.zvpart", true},
        {"X.ZVPART", true},
        {"x.ZvPart", true},
        {"desktop.ini", true},
        {"Desktop.INI", true},
        {"Thumbs.db", true},
        {"THUMBS.DB", true},
        {"report.docx", false},
        {"照片 1.jpg", false},
        {"a~$b.txt", false},
        {"~report.txt", false},
        {"x.zvpart_", false},
        {"x.zvpart.txt", false},
        {"my desktop.ini", false},
        {"thumbs.db.bak", false},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Real entries: Linux has no hidden attribute, so only the name may decide.
        const fs::path full = dir / c.name;
        if (!fs::exists(full)) write_file(full, "x");
        EXPECT_EQ(zv_core::hidden(full, c.name), c.hidden);
    }
}

// ---------------------------------------------------------------- list_dir

std::vector<std::string> dir_names(const Listing& l) {
    std::vector<std::string> out;
    for (const auto& d : l.dirs) out.push_back(d.name);
    return out;
}

std::vector<std::string> file_names(const Listing& l) {
    std::vector<std::string> out;
    for (const auto& f : l.files) out.push_back(f.name);
    return out;
}

TEST(ListDir, HiddenEntriesLeftOutAndFoldersSortedIgnoringCase) {
    TempDir tmp;
    const fs::path pool = tmp / "pool";
    for (const char* d : {"b", "A", "c", ".git", "~$tmp"}) fs::create_directories(pool / d);
    for (const char* f : {"shown.txt", ".env", "~$draft.docx", "x.jpg.1a2b3c4d.zvpart", "y.ZVPART", "desktop.ini",
                          "Thumbs.db"})
        write_file(pool / f, "x");
    // Links to nothing are neither folders nor files, where there are links.
    make_file_link(tmp / "nowhere", pool / "broken-link");
    make_file_link(pool / "nowhere-inside", pool / "broken-inside");

    const Listing l = zv_core::list_dir(pool, "");
    EXPECT_EQ(l.path, "");
    EXPECT_EQ(dir_names(l), (std::vector<std::string>{"A", "b", "c"}));
    EXPECT_EQ(file_names(l), (std::vector<std::string>{"shown.txt"}));
}

TEST(ListDir, FilesNewestFirstAndStableForEqualTimes) {
    TempDir tmp;
    const fs::path pool = tmp / "pool";
    using std::chrono::milliseconds;
    // Enough files that an unstable sort would reorder equal times.
    const milliseconds times[] = {milliseconds(1'600'000'000'000), milliseconds(1'700'000'000'000),
                                  milliseconds(1'650'000'000'000)};
    std::map<std::string, milliseconds> mtime_of;
    for (int i = 0; i < 40; ++i) {
        const std::string name = "f" + std::to_string(i) + ".txt";
        write_file(pool / name, std::string(static_cast<std::size_t>(i), 'x'));
        mtime_of[name] = times[i % 3];
        set_mtime(pool / name, times[i % 3]);
    }
    // Equal times keep the order in which the system hands the entries out.
    std::vector<std::string> enumeration;
    for (const auto& e : fs::directory_iterator(pool)) enumeration.push_back(e.path().filename().string());
    std::vector<std::string> expected;
    for (const milliseconds t : {times[1], times[2], times[0]})
        for (const auto& name : enumeration)
            if (mtime_of[name] == t) expected.push_back(name);

    const Listing l = zv_core::list_dir(pool, "");
    EXPECT_EQ(file_names(l), expected);
    for (const FileEntry& f : l.files) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(f.mtime, std::chrono::duration_cast<std::chrono::seconds>(mtime_of[f.name]).count());
        EXPECT_EQ(f.size, std::stoul(f.name.substr(1)));
    }
}

TEST(ListDir, SizesAndWholeSecondTimes) {
    TempDir tmp;
    const fs::path pool = tmp / "pool";
    using std::chrono::milliseconds;
    const struct {
        const char* name;
        std::size_t size;
        milliseconds mtime;
        std::int64_t seconds;
    } cases[] = {
        {"照片 1.jpg", 12345, milliseconds(1'700'000'000'900), 1'700'000'000},  // fraction dropped
        {"empty.txt", 0, milliseconds(1'600'000'000'000), 1'600'000'000},
        {"old.txt", 3, milliseconds(-1'500), -1},  // toward zero before 1970 too
    };
    for (const auto& c : cases) {
        write_file(pool / u8(c.name), std::string(c.size, 'z'));
        set_mtime(pool / u8(c.name), c.mtime);
    }
    const Listing l = zv_core::list_dir(pool, "");
    ASSERT_EQ(l.files.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(l.files[i].name, cases[i].name);
        EXPECT_EQ(l.files[i].size, cases[i].size);
        EXPECT_EQ(l.files[i].mtime, cases[i].seconds);
    }
}

TEST_F(ResolveHostile, ListingPathComesFromTheResolvedFolder) {
    const struct {
        fs::path root;
        std::string rel;
        std::string path;
        bool via_link = false;
    } cases[] = {
        {pool, "", ""},
        {pool, "/", ""},
        {pool, "sub/deeper", "sub/deeper"},
        {pool, "\\sub\\\\deeper/", "sub/deeper"},
        {pool, "in", "sub", true},  // a link inside shows where it leads
        {base / "pool-link", "sub/deeper", "sub/deeper", true},
        {base / "pool-link", "", "", true},
    };
    for (const auto& c : cases) {
        if (c.via_link && !links) continue;
        SCOPED_TRACE(c.root.string() + " + \"" + c.rel + "\"");
        EXPECT_EQ(zv_core::list_dir(c.root, c.rel).path, c.path);
    }
    const Listing sub = zv_core::list_dir(pool, "sub");
    EXPECT_EQ(dir_names(sub), (std::vector<std::string>{"deeper"}));
    EXPECT_EQ(file_names(sub), (std::vector<std::string>{"f.txt"}));
}

TEST_F(ResolveHostile, ListingOfMissingOutsideOrFileIsNotFound) {
    for (const std::string& rel : {"missing"s, "sub/missing"s, ".."s, "../pool-secret"s, "out"s, "sibling"s,
                                  "sub/f.txt"s, "out-file"s, "dangling-out"s, "C:/Windows"s, "sub\0"s}) {
        SCOPED_TRACE(rel);
        try {
            zv_core::list_dir(pool, rel);
            ADD_FAILURE() << "listed";
        } catch (const zv_core::NotFound& e) {
            EXPECT_NE(std::string(e.what()).find(rel.substr(0, rel.find('\0'))), std::string::npos)
                << "the error names what was asked for: " << e.what();
        }
    }
    EXPECT_THROW(zv_core::list_dir(base / "no-such-pool", ""), zv_core::NotFound);
}

// A link is listed only where the other routes follow it: what it leads to
// counts, not just its own name, or the listing gives away the size and
// time of a file no phone may open.
TEST(ListDir, LinksListedOnlyWhereWhatTheyLeadToIsServed) {
    TempDir tmp;
    const fs::path base = fs::canonical(tmp.path());
    const fs::path pool = base / "pool";
    write_file(base / "outside.txt", "secret");
    fs::create_directories(base / "outside-dir");
    write_file(pool / ".env", "secret");
    write_file(pool / "up.bin.1a2b3c4d.zvpart", "half");
    write_file(pool / ".git" / "config", "secret");
    write_file(pool / "plain.txt", "shown");
    write_file(pool / "sub" / "inner.txt", "shown");
    const struct {
        const char* folder;  // where the link sits
        const char* name;
        fs::path target;
        bool listed;
    } cases[] = {
        {"", "dot-file.txt", pool / ".env", false},
        {"", "part-file.bin", "up.bin.1a2b3c4d.zvpart", false},
        {"", "in-dot-folder.txt", ".git/config", false},
        {"", "dot-folder", ".git", false},
        {"", "outside.txt", base / "outside.txt", false},
        {"", "outside-dir", "../outside-dir", false},
        {"", "chain-out.txt", "outside.txt", false},  // through a link with a harmless name
        {"sub", "up-to-dot-file.txt", "../.env", false},
        {"sub", "up-and-out.txt", "../../outside.txt", false},
        {"", "plain-link.txt", "plain.txt", true},
        {"", "chain.txt", "plain-link.txt", true},
        {"", "sub-link", pool / "sub", true},
        {"sub", "up-to-plain.txt", "../plain.txt", true},
    };
    for (const auto& c : cases) {
        const fs::path folder = pool / c.folder;
        const bool to_folder = fs::is_directory(c.target.is_absolute() ? c.target : folder / c.target);
        if (!(to_folder ? make_dir_link : make_file_link)(c.target, folder / c.name))
            GTEST_SKIP() << "this system makes no links here";
    }
    // The plain entries beside the links, and the links that are served.
    std::map<std::string, std::set<std::string>> expected{{"", {"plain.txt", "sub"}}, {"sub", {"inner.txt"}}};
    for (const auto& c : cases)
        if (c.listed) expected[c.folder].insert(c.name);
    for (const auto& [folder, names] : expected) {
        SCOPED_TRACE("folder \"" + folder + "\"");
        const Listing l = zv_core::list_dir(pool, folder);
        std::set<std::string> shown;
        for (const auto& name : dir_names(l)) shown.insert(name);
        for (const auto& name : file_names(l)) shown.insert(name);
        EXPECT_EQ(shown, names);
    }
}

// ---------------------------------------------------------------- pool_summary

TEST(PoolSummary, VisibleRegularFilesDirectlyInThePool) {
    TempDir tmp;
    const fs::path pool = tmp / "pool";
    write_file(pool / "a.txt", std::string(10, 'a'));
    write_file(pool / u8("照片.jpg"), std::string(20, 'b'));
    write_file(pool / "sub" / "deep.bin", std::string(1000, 'c'));  // no recursion
    for (const char* f : {".env", "~$x.docx", "up.bin.0badf00d.zvpart", "desktop.ini", "Thumbs.db"})
        write_file(pool / f, std::string(500, 'h'));
    const bool links = make_file_link(pool / "sub" / "deep.bin", pool / "deep-link.bin") &&  // followed
                       make_file_link(pool / "gone", pool / "broken.bin") &&
                       make_dir_link(pool / "sub", pool / "sub-link");

    const std::pair<std::uint64_t, std::uint64_t> expected = links ? std::pair{3u, 1030u} : std::pair{2u, 30u};
    EXPECT_EQ(zv_core::pool_summary(pool), expected);
}

TEST(PoolSummary, UnreadableFolderCountsNothing) {
    TempDir tmp;
    write_file(tmp / "file.txt", "x");
    fs::create_directory(tmp / "empty");
    for (const fs::path& root : {tmp / "missing", tmp / "file.txt", tmp / "empty"}) {
        SCOPED_TRACE(root.string());
        EXPECT_EQ(zv_core::pool_summary(root), (std::pair<std::uint64_t, std::uint64_t>{0, 0}));
    }
}

}  // namespace
