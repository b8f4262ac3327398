// Linux: the kernel's random source and Nettle's SHA-256.
#include <sys/random.h>

#include <nettle/sha2.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "zv_core/crypto/crypto.hpp"

namespace zv_core::platform {

void random_bytes(unsigned char* out, std::size_t n) {
    while (n > 0) {
        // One call may fill only part of the buffer, so the loop goes on until n reaches zero.
        const ssize_t got = ::getrandom(out, n, 0);
        if (got < 0) {
            // A signal interrupted the call before it wrote anything; out and n are unchanged, so
            // the same request is repeated.
            if (errno == EINTR) continue;
            std::perror("getrandom");
            std::abort();  // never hand out a guessable pass code
        }
        out += got;
        n -= static_cast<std::size_t>(got);
    }
}

std::array<unsigned char, 32> sha256(std::string_view bytes) {
    sha256_ctx context;
    sha256_init(&context);
    sha256_update(&context, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
    std::array<unsigned char, 32> out{};
    // Ties the array's size to Nettle's digest size at compile time.
    static_assert(SHA256_DIGEST_SIZE == 32);
    sha256_digest(&context, out.size(), out.data());
    return out;
}

}  // namespace zv_core::platform
