// A hostile pool: a secret beside it, links pointing in and out, a sibling
// folder whose name extends the pool's. Whatever the phone sends, no answer
// ever holds the secret and nothing is written outside the pool.
#include <gtest/gtest.h>

#include "share_fixture.hpp"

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
        fs::create_symlink(share.dir / "secret.txt", share.pool / "link-out.txt");
        fs::create_directory_symlink(share.dir / "pool-secret", share.pool / "dir-out");
        fs::create_directory_symlink(share.dir.path(), share.pool / "parent");
        fs::create_symlink(share.pool / "inside.txt", share.pool / "sub" / "link-in.txt");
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
    EXPECT_EQ(share.get("/f/sub/link-in.txt").body, "fine") << "a link that stays inside is followed";
}

TEST_F(HostilePool, ListingsNeverReachOutside) {
    for (const auto& p : kHostilePaths) {
        const Response r = share.get("/api/list?dir=" + p);
        expect_no_secret(r, p);
        EXPECT_EQ(r.status, 404) << p;
    }
    // Links out may be named in the listing, but never followed.
    EXPECT_EQ(share.get("/api/list?dir=dir-out").status, 404);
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
        const std::string name = e.path().filename().string();
        EXPECT_EQ(name.find_first_of("/\\:"), std::string::npos) << name;
    }
}

TEST_F(HostilePool, UploadOntoAnOutwardLinkNameNeverFollowsIt) {
    const Response r = share.call("PUT", "/api/up?dir=&name=link-out.txt", "planted");
    EXPECT_EQ(r.status, 200);
    EXPECT_NE(r.body.find("link-out (1).txt"), std::string::npos);
    EXPECT_EQ(read_file(share.dir / "secret.txt"), kSecret);
}

}  // namespace
