// Windows: the system's preferred random source and SHA-256, both BCrypt.
#include <windows.h>
#include <bcrypt.h>

#include <cstdlib>

#include "zv_core/crypto/crypto.hpp"

namespace zv_core::platform {

void random_bytes(unsigned char* out, std::size_t n) {
    if (!BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, out, static_cast<ULONG>(n), BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
        std::abort();  // never hand out a guessable pass code
}

std::array<unsigned char, 32> sha256(std::string_view bytes) {
    std::array<unsigned char, 32> out{};
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    const bool ok =
        BCRYPT_SUCCESS(::BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0)) &&
        BCRYPT_SUCCESS(::BCryptHash(algorithm, nullptr, 0,
                                    reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data())),
                                    static_cast<ULONG>(bytes.size()), out.data(), static_cast<ULONG>(out.size())));
    if (algorithm) ::BCryptCloseAlgorithmProvider(algorithm, 0);
    if (!ok) std::abort();  // a digest that is not one would let one upload take over another's file
    return out;
}

}  // namespace zv_core::platform
