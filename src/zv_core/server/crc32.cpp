// Two ways to the same checksum. Where the processor multiplies without
// carries (PCLMULQDQ, on every x86-64 of the last decade), long runs are
// folded 64 bytes a step, several times faster than any table; the rest,
// and every other processor, goes by slice-by-8, whose eight tables take
// eight bytes with eight lookups. An archive checks every byte it sends
// before sending it, so this speed is the archive's speed.
#include "zv_core/server/crc32.hpp"

#include <array>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define ZV_CRC32_FOLDING 1
#endif

namespace zv_core {

namespace {

using Tables = std::array<std::array<std::uint32_t, 256>, 8>;

// tables[k][b]: the CRC state after byte b followed by k zero bytes.
constexpr Tables make_tables() {
    Tables t{};
    for (std::uint32_t b = 0; b < 256; ++b) {
        std::uint32_t c = b;
        for (int bit = 0; bit < 8; ++bit) c = (c & 1u) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        t[0][b] = c;
    }
    for (std::size_t k = 1; k < t.size(); ++k)
        for (std::uint32_t b = 0; b < 256; ++b) t[k][b] = (t[k - 1][b] >> 8) ^ t[0][t[k - 1][b] & 0xFFu];
    return t;
}

constexpr Tables kTables = make_tables();

std::uint32_t by_tables(std::uint32_t c, const unsigned char* p, std::size_t n) {
    // Bytes are combined one by one, so the result does not depend on the
    // machine's byte order or on alignment.
    for (; n >= 8; n -= 8, p += 8) {
        const std::uint32_t low = c ^ (std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
                                       std::uint32_t{p[3]} << 24);
        c = kTables[7][low & 0xFFu] ^ kTables[6][(low >> 8) & 0xFFu] ^ kTables[5][(low >> 16) & 0xFFu] ^
            kTables[4][low >> 24] ^ kTables[3][p[4]] ^ kTables[2][p[5]] ^ kTables[1][p[6]] ^ kTables[0][p[7]];
    }
    for (; n > 0; --n, ++p) c = (c >> 8) ^ kTables[0][(c ^ *p) & 0xFFu];
    return c;
}

#ifdef ZV_CRC32_FOLDING

// Folding by carry-less multiplication (Gopal et al., "Fast CRC
// Computation for Generic Polynomials Using PCLMULQDQ", Intel 2009), in
// the bit-reflected form CRC-32 uses. Four 128-bit lanes each carry their
// part of the remainder 512 bits forward per step; at the end they are
// folded into one, that into 64 and then 32 bits, and a Barrett reduction
// leaves the CRC state. The constants are powers of x modulo the
// polynomial, x^(4*128+32) mod P and x^(4*128-32) mod P for the 512-bit
// step, the same for 128 bits, x^64 mod P, and the Barrett pair
// (P itself and floor(x^64 / P)), each bit-reflected.
#define ZV_FOLDING_TARGET __attribute__((target("pclmul,sse4.1")))

ZV_FOLDING_TARGET inline __m128i load(const unsigned char* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// Carries lane x forward over the distance k stands for and adds the next data.
ZV_FOLDING_TARGET inline __m128i fold(__m128i x, __m128i k, __m128i next) {
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)), next);
}

// Takes n >= 64 bytes with n a multiple of 16.
ZV_FOLDING_TARGET std::uint32_t by_folding(std::uint32_t c, const unsigned char* p, std::size_t n) {
    const __m128i fold512 = _mm_set_epi64x(0x01c6e41596, 0x0154442bd4);
    const __m128i fold128 = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);
    const __m128i fold64 = _mm_set_epi64x(0, 0x0163cd6124);
    const __m128i barrett = _mm_set_epi64x(0x01f7011641, 0x01db710641);
    const __m128i low32 = _mm_setr_epi32(~0, 0, ~0, 0);

    __m128i x1 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(static_cast<int>(c)));
    __m128i x2 = load(p + 16);
    __m128i x3 = load(p + 32);
    __m128i x4 = load(p + 48);
    p += 64;
    n -= 64;
    for (; n >= 64; p += 64, n -= 64) {
        x1 = fold(x1, fold512, load(p));
        x2 = fold(x2, fold512, load(p + 16));
        x3 = fold(x3, fold512, load(p + 32));
        x4 = fold(x4, fold512, load(p + 48));
    }
    x1 = fold(x1, fold128, x2);
    x1 = fold(x1, fold128, x3);
    x1 = fold(x1, fold128, x4);
    for (; n >= 16; p += 16, n -= 16) x1 = fold(x1, fold128, load(p));

    // 128 bits to 64, then to 32 plus a 64-bit product.
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(x1, fold128, 0x10));
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 4), _mm_clmulepi64_si128(_mm_and_si128(x1, low32), fold64, 0x00));

    // Barrett reduction to the 32-bit remainder.
    __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), barrett, 0x10);
    t = _mm_clmulepi64_si128(_mm_and_si128(t, low32), barrett, 0x00);
    return static_cast<std::uint32_t>(_mm_extract_epi32(_mm_xor_si128(x1, t), 1));
}

bool can_fold() {
    static const bool yes = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return yes;
}

#endif

}  // namespace

void Crc32::update(const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    std::uint32_t c = state_;
#ifdef ZV_CRC32_FOLDING
    if (n >= 64 && can_fold()) {
        const std::size_t folded = n & ~std::size_t{15};
        c = by_folding(c, p, folded);
        p += folded;
        n -= folded;
    }
#endif
    state_ = by_tables(c, p, n);
}

}  // namespace zv_core
