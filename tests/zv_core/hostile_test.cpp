// A hostile pool: a secret beside it, links pointing in and out, a sibling
// folder whose name extends the pool's. Whatever the phone sends, no answer
// ever holds the secret and nothing is written outside the pool.
#include <gtest/gtest.h>

#include <set>

#include <nlohmann/json.hpp>

#include "file_setup.hpp"
#include "share_fixture.hpp"
#include "test_system.hpp"
#include "zv_core/server/http_util.hpp"
#include "zv_core/text/base64.hpp"
#include "zv_core/text/text.hpp"

namespace {

using namespace zv_test;

constexpr const char* kSecret = "TOP-SECRET-6b1f0c";

struct HostilePool : ::testing::Test {
    void SetUp() override {
        write_file(share.dir / "secret.txt", kSecret);
        write_file(share.dir / "pool-secret" / "secret.txt", kSecret);
        write_file(share.dir / "pool-secret" / "x" / "secret.txt", kSecret);
        write_file(share.pool / "inside.txt", "fine");
        fs::create_directories(share.pool / "sub");
        // Without links (wine) the link names below just name nothing.
        links = make_file_link(share.dir / "secret.txt", share.pool / "link-out.txt") &&
                make_dir_link(share.dir / "pool-secret", share.pool / "dir-out") &&
                make_dir_link(share.dir.path(), share.pool / "parent") &&
                make_file_link(share.pool / "inside.txt", share.pool / "sub" / "link-in.txt");
        before = snapshot();
    }

    // Every entry outside the pool, so a write anywhere else shows.
    std::vector<std::string> snapshot() const {
        std::vector<std::string> out;
        for (auto it = fs::recursive_directory_iterator(share.dir.path()); it != fs::recursive_directory_iterator();
             ++it) {
            if (it->path() == share.pool) {
                it.disable_recursion_pending();
                continue;
            }
            out.push_back(it->path().string());
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    void expect_no_secret(const Response& r, const std::string& what) {
        EXPECT_EQ(r.raw_head.find(kSecret), std::string::npos) << what;
        EXPECT_EQ(r.body.find(kSecret), std::string::npos) << what;
        EXPECT_EQ(r.body.find("pool-secret"), std::string::npos) << what;
    }

    ShareFixture share{true, [](const fs::path& p) { return fs::remove(p); }};
    bool links = false;
    std::vector<std::string> before;
};

const std::vector<std::string> kHostilePaths{
    "..%2Fsecret.txt",
    "../secret.txt",
    "%2e%2e%2Fsecret.txt",
    "%2E%2E/secret.txt",
    ".%2e/secret.txt",
    "%252e%252e%252Fsecret.txt",
    "%c0%ae%c0%ae/secret.txt",
    "..%5Csecret.txt",
    "..\\secret.txt",
    "sub%2F..%2F..%2Fsecret.txt",
    "%2F..%2Fsecret.txt",
    "..%2Fpool-secret%2Fsecret.txt",
    "link-out.txt",
    "dir-out%2Fsecret.txt",
    "dir-out/x/secret.txt",
    "parent%2Fsecret.txt",
    "parent/pool-secret/secret.txt",
    "C:%2FWindows%2Fwin.ini",
    "C%3A%5Csecret.txt",
    "%5C%5C%3F%5CC%3A%5Csecret.txt",
    "%5C%5Cserver%5Cshare%5Csecret.txt",
    "inside.txt%3A%3A%24DATA",
    "secret.txt%00.jpg",
    "..%00%2Fsecret.txt",
    "%2Fetc%2Fpasswd",
    "..%2F..%2F..%2F..%2F..%2F..%2Fetc%2Fpasswd",
    "%zz%2F..%2Fsecret.txt",
    "..%2Fsecret.txt%",
    "..%",
    "CON%2F..%2F..%2Fsecret.txt",
    "nul.txt%2F..%2F..%2Fsecret.txt",
    "COM1%20%2F..%2F..%2Fsecret.txt",
    "..%20%2Fsecret.txt",
    "...%2Fsecret.txt",
    "..%2E%2Fsecret.txt",
    "sub.%2F..%2F..%2Fsecret.txt",
    "pool-secret",
    "..%2Fpool-secret",
};

TEST_F(HostilePool, DownloadsNeverReachOutside) {
    for (const auto& p : kHostilePaths) {
        for (const char* suffix : {"", "?dl=1"}) {
            const std::string target = "/f/" + p + suffix;
            const Response r = share.get(target);
            expect_no_secret(r, target);
            EXPECT_NE(r.status, 200) << target;
        }
    }
}

TEST_F(HostilePool, ALinkThatStaysInsideIsFollowed) {
    if (!links) GTEST_SKIP() << "this system makes no links here";
    EXPECT_EQ(share.get("/f/sub/link-in.txt").body, "fine");
}

TEST_F(HostilePool, ListingsNeverReachOutside) {
    for (const auto& p : kHostilePaths) {
        const Response r = share.get("/api/list?dir=" + p);
        expect_no_secret(r, p);
        EXPECT_EQ(r.status, 404) << p;
    }
    // Links out are neither listed nor followed.
    EXPECT_EQ(share.get("/api/list?dir=dir-out").status, 404);
}

// Every entry a listing names opens on its own route: one that answered
// 404 would still have given away its size and time.
TEST_F(HostilePool, EverythingListedOpens) {
    if (!links) GTEST_SKIP() << "this system makes no links here";
    write_file(share.pool / ".secret.txt", kSecret);
    make_file_link(share.pool / ".secret.txt", share.pool / "to-dot-file.txt");
    make_file_link("../.secret.txt", share.pool / "sub" / "up-to-dot-file.txt");
    const struct {
        std::string dir;
        std::set<std::string> dirs, files;
    } cases[] = {
        {"", {"sub"}, {"inside.txt"}},
        {"sub", {}, {"link-in.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("dir=" + c.dir);
        const Response list = share.get("/api/list?dir=" + c.dir);
        ASSERT_EQ(list.status, 200);
        expect_no_secret(list, c.dir);
        const auto j = nlohmann::json::parse(list.body);
        const std::string prefix = c.dir.empty() ? "" : c.dir + "/";
        std::set<std::string> dirs, files;
        for (const auto& d : j["dirs"]) {
            dirs.insert(d["name"]);
            EXPECT_EQ(share.get("/api/list?dir=" + prefix + d["name"].get<std::string>()).status, 200) << d;
        }
        for (const auto& f : j["files"]) {
            files.insert(f["name"]);
            EXPECT_EQ(share.get("/f/" + prefix + f["name"].get<std::string>()).status, 200) << f;
        }
        EXPECT_EQ(dirs, c.dirs);
        EXPECT_EQ(files, c.files);
    }
}

TEST_F(HostilePool, DeletionsNeverReachOutside) {
    for (const auto& p : kHostilePaths) {
        const Response r = share.call("POST", "/api/del?path=" + p);
        expect_no_secret(r, p);
        EXPECT_EQ(r.status, 404) << p;
    }
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(read_file(share.dir / "secret.txt"), kSecret);
}

TEST_F(HostilePool, UploadsNeverWriteOutside) {
    for (const auto& p : kHostilePaths) {
        share.call("PUT", "/api/up?dir=" + p + "&name=planted.txt", "planted");
        share.call("PUT", "/api/up?dir=&name=" + p, "planted");
        share.call("PUT", "/api/up?dir=sub&name=..%2F..%2F" + p, "planted");
    }
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(read_file(share.dir / "secret.txt"), kSecret);
    // Whatever was stored is inside the pool, under a cleaned name.
    for (const auto& e : fs::recursive_directory_iterator(share.pool)) {
        if (fs::is_symlink(e.symlink_status())) continue;
        const std::string name = zv_core::path_utf8(e.path().filename());
        EXPECT_EQ(name.find_first_of("/\\:"), std::string::npos) << name;
    }
}

// The same paths and names through a resumable upload: each begins inside
// the pool under a cleaned name or is refused, and what completes lands
// there; the upload id itself never becomes part of a path.
TEST_F(HostilePool, ResumableUploadsNeverWriteOutside) {
    int n = 0;
    for (const auto& p : kHostilePaths) {
        const std::string raw = zv_core::percent_decode(p, false);
        const std::vector<std::pair<std::string, std::string>> tries{{raw, "planted.txt"}, {"", raw}, {"sub", "../../" + raw}};
        for (const auto& [dir, name] : tries) {
            const std::string id = "HostileUploadId" + std::to_string(n++) + "xxxx";
            const std::string meta = "id " + zv_core::base64_encode(id) + ",dir " + zv_core::base64_encode(dir) +
                                     ",name " + zv_core::base64_encode(name);
            const Response begun = share.call("POST", "/api/uploads", {},
                                              {{"Tus-Resumable", "1.0.0"}, {"Upload-Length", "7"}, {"Upload-Metadata", meta}});
            expect_no_secret(begun, dir + " / " + name);
            if (begun.status != 201) continue;
            const Response done = share.call("PATCH", "/api/uploads/" + id, "planted",
                                             {{"Tus-Resumable", "1.0.0"}, {"Upload-Offset", "0"},
                                              {"Content-Type", "application/offset+octet-stream"}});
            // The answer names the stored file, which may be called like
            // the folder beside the pool; its content never shows.
            EXPECT_EQ(done.body.find(kSecret), std::string::npos) << dir << " / " << name;
        }
    }
    for (const std::string id : {"../../secret.txt", "..%2F..%2Fsecret.txt", "HostileUploadId0xxxx%2F..%2F..%2Fsecret"}) {
        const Response r = share.call("HEAD", "/api/uploads/" + id, {}, {{"Tus-Resumable", "1.0.0"}});
        EXPECT_EQ(r.status, 404) << id;
    }
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(read_file(share.dir / "secret.txt"), kSecret);
    for (const auto& e : fs::recursive_directory_iterator(share.pool)) {
        if (fs::is_symlink(e.symlink_status())) continue;
        const std::string name = zv_core::path_utf8(e.path().filename());
        EXPECT_EQ(name.find_first_of("/\\:"), std::string::npos) << name;
        EXPECT_FALSE(name.ends_with(".zvpart")) << name;
    }
}

// Names a phone may propose: each is stored under a cleaned name in the
// asked folder, or refused; never anywhere else, never over another file.
TEST_F(HostilePool, UploadNamesAreCleanedInPlaceOrRefused) {
    const std::string cjk300 = [] {
        std::string s;
        for (int i = 0; i < 300; ++i) s += "%E7%85%A7";
        return s + ".jpg";
    }();
    struct Case {
        std::string name;      // as sent in the query
        std::string stored;    // in pool/sub, or "" when refused
    };
    const std::vector<Case> cases{
        {"..", ""},
        {"%5C", ""},
        {"%2F", ""},
        {"", ""},
        {"%20.%20.%20", ""},
        {"a%3Ab.txt", "a_b.txt"},
        {"a%01b%1Fc.txt", "a_b_c.txt"},
        {"x%5C..%5C..%5Cy.txt", "y.txt"},
        {"nul.txt", "_nul.txt"},
        {"COM1", "_COM1"},
        {"COM1%20", "_COM1"},
        {"trail.txt...%20%20", "trail.txt"},
        {"part.zvpart", "part.zvpart_"},
        {"inside.txt", "inside.txt"},  // a name taken in the pool root is free in sub
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Response r = share.call("PUT", "/api/up?dir=sub&name=" + c.name, "planted");
        if (c.stored.empty()) {
            EXPECT_EQ(r.status, 400);
        } else {
            EXPECT_EQ(r.status, 200);
            EXPECT_EQ(read_file(share.pool / "sub" / c.stored), "planted");
        }
    }
    const Response long_name = share.call("PUT", "/api/up?dir=sub&name=" + cjk300, "planted");
    ASSERT_EQ(long_name.status, 200);
    const std::string stored = nlohmann::json::parse(long_name.body)["name"];
    EXPECT_TRUE(stored.ends_with(".jpg"));
    EXPECT_LE(stored_length(stored), 240u);
    EXPECT_EQ(read_file(share.pool / "sub" / u8(stored)), "planted");
    EXPECT_EQ(read_file(share.pool / "inside.txt"), "fine") << "nothing overwritten";
    EXPECT_EQ(snapshot(), before);
}

// Names that reach the listing or a header: the JSON stays valid and the
// header stays one header.
TEST_F(HostilePool, HostileNamesStayDataInListingsAndHeaders) {
    // The worst names each system stores, the last one downloaded: Linux
    // takes markup, quotes and line breaks; Windows refuses all of them but
    // "'", and takes the line and paragraph separators.
    const std::vector<std::string> names =
        ON_WINDOWS ? std::vector<std::string>{"x' onerror='alert(1)'.txt", "{'a'; [1]} & b;.txt", "%2e%2e%2F.txt",
                                              "line\u2028para\u2029.txt"}
                   : std::vector<std::string>{"<img src=x onerror=alert(1)>.txt", "q\"uo'te.txt",
                                              "<script>x<%2Fscript>.txt", "tab\there.txt", "cr\rlf\n.txt"};
    const std::string download = ON_WINDOWS ? "/f/line%E2%80%A8para%E2%80%A9.txt?dl=1" : "/f/cr%0Dlf%0A.txt?dl=1";
    for (const auto& n : names) write_file(share.pool / u8(n), "x");
    const Response list = share.get("/api/list");
    ASSERT_EQ(list.status, 200);
    const auto j = nlohmann::json::parse(list.body);
    std::set<std::string> listed;
    for (const auto& f : j["files"]) listed.insert(f["name"]);
    for (const auto& n : names) EXPECT_TRUE(listed.count(n)) << n;
    EXPECT_EQ(list.body.find('\n'), std::string::npos) << "control characters are escaped in JSON";

    RawClient client(share.port);
    client.send(request_text("GET", download, share.with_cookie()));
    const Response r = client.read();
    ASSERT_EQ(r.status, 200);
    std::size_t dispositions = 0;
    for (const auto& [name, value] : r.headers) {
        dispositions += name == "Content-Disposition";
        EXPECT_EQ(value.find_first_of(std::string("\r\n\0", 3)), std::string::npos);
    }
    EXPECT_EQ(dispositions, 1u);
    EXPECT_EQ(r.body, "x");
}

TEST_F(HostilePool, UploadOntoAnOutwardLinkNameNeverFollowsIt) {
    if (!links) GTEST_SKIP() << "this system makes no links here";
    const Response r = share.call("PUT", "/api/up?dir=&name=link-out.txt", "planted");
    EXPECT_EQ(r.status, 200);
    EXPECT_NE(r.body.find("link-out (1).txt"), std::string::npos);
    EXPECT_EQ(read_file(share.dir / "secret.txt"), kSecret);
}

}  // namespace
