// Path resolution against a hostile pool: whatever the phone sends, a
// resolved path is the pool or lies inside it, and what exists there is
// reached without a link or a look-alike sibling folder leading out.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "scratch_dir.hpp"
#include "zv_core/pool/pool.hpp"

namespace {

namespace fs = std::filesystem;

struct Sandbox {
    Sandbox() {
        const fs::path& root = scratch.path();
        pool = root / "pool";
        fs::create_directories(pool / "sub" / "deeper");
        fs::create_directories(root / "pool-secret");
        std::ofstream(root / "secret.txt") << "secret";
        std::ofstream(root / "pool-secret" / "secret.txt") << "secret";
        std::error_code ignored;
        fs::create_symlink(root / "secret.txt", pool / "out.txt", ignored);
        fs::create_directory_symlink(root / "pool-secret", pool / "out-dir", ignored);
        fs::create_directory_symlink(root, pool / "sub" / "up", ignored);
        fs::create_directory_symlink(pool / "sub", pool / "in-dir", ignored);
        canonical_pool = fs::canonical(pool);
    }
    ScratchDir scratch{"pool"};
    fs::path pool;
    fs::path canonical_pool;
};

bool within(const fs::path& root, const fs::path& p) {
    auto r = root.begin();
    auto q = p.begin();
    for (; r != root.end(); ++r, ++q)
        if (q == p.end() || *r != *q) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Sandbox sandbox;
    const std::string_view rel(reinterpret_cast<const char*>(data), size);
    const auto resolved = zv_core::resolve(sandbox.pool, rel);
    if (!resolved) return 0;
    FUZZ_CHECK(within(sandbox.canonical_pool, *resolved));
    // Whatever exists there is reached without leaving the pool.
    std::error_code ec;
    const fs::path real = fs::weakly_canonical(*resolved, ec);
    if (!ec) FUZZ_CHECK(within(sandbox.canonical_pool, real));
    return 0;
}
