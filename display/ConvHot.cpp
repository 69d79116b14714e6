// Vector line loops for the conversions every picture takes: the painted
// "ARGB8888.ARGB" canvas into "R565.RGB", "R888.B-G-R" and the interleaved
// 4:2:2 rows. Each gives exactly the bytes of the per-pixel path; lines end
// with the same scalar code. Chosen at run time by what the processor offers.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "display/ConvFast.h"
#include "display/PixelOps.h"
#include "display/YuvLoops.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VORN_X86_LOOPS 1
#endif

namespace {

using LineLoop = void (*)(const uint8_t* src, uint8_t* dst, uint32_t width, int subOrder);

// Scalar ends of a line, through the same operations as the per-pixel path.
void TailRgb565(const uint8_t* src, uint8_t* dst, uint32_t from, uint32_t width) {
    const ImageView s{const_cast<uint8_t*>(src), width, 1, 4u * width};
    const ImageView d{dst, width, 1, 2u * width};
    PixelValue p{};
    for (uint32_t x = from; x < width; ++x) {
        ReadPixelAt<kFmtARGB8888>(s, x, 0, p);
        WritePixelAt<kFmtR565>(d, x, 0, p);
    }
}
void TailBgr24(const uint8_t* src, uint8_t* dst, uint32_t from, uint32_t width) {
    const ImageView s{const_cast<uint8_t*>(src), width, 1, 4u * width};
    const ImageView d{dst, width, 1, 3u * width};
    PixelValue p{};
    for (uint32_t x = from; x < width; ++x) {
        ReadPixelAt<kFmtARGB8888>(s, x, 0, p);
        WritePixelAt<kFmtR888BGR>(d, x, 0, p);
    }
}
// `from` is even.
void Tail422(const uint8_t* src, uint8_t* dst, uint32_t from, uint32_t width, int subOrder) {
    const ImageView s{const_cast<uint8_t*>(src), width, 1, 4u * width};
    const YuvGroupLayout& g = kLayout422[subOrder];
    PixelValue p0{}, p1{};
    for (uint32_t x = from; x < width; x += 2) {
        ReadPixelAt<kFmtARGB8888>(s, x, 0, p0);
        ReadPixelAt<kFmtARGB8888>(s, LastOf(x + 1, width), 0, p1);
        ComputeYuv(p0);
        ComputeYuv(p1);
        uint8_t* at = dst + static_cast<std::size_t>(x / 2) * 4;
        at[g.y[0]] = p0.y;
        at[g.y[1]] = p1.y;
        at[g.u] = ChromaByte((p0.u + p1.u) / 2);
        at[g.v] = ChromaByte((p0.v + p1.v) / 2);
    }
}

#ifdef VORN_X86_LOOPS

#define VORN_AVX2 __attribute__((target("avx2"), always_inline)) inline

VORN_AVX2 __m256i Pack565(__m256i p) {
    const __m256i r = _mm256_and_si256(_mm256_srli_epi32(p, 8), _mm256_set1_epi32(0xF800));
    const __m256i g = _mm256_and_si256(_mm256_srli_epi32(p, 5), _mm256_set1_epi32(0x07E0));
    const __m256i b = _mm256_and_si256(_mm256_srli_epi32(p, 3), _mm256_set1_epi32(0x001F));
    return _mm256_or_si256(_mm256_or_si256(r, g), b);
}

__attribute__((target("avx2"))) void LineRgb565Avx2(const uint8_t* src, uint8_t* dst, uint32_t width, int) {
    uint32_t x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 4 * x));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 4 * x + 32));
        // packus works per 128-bit half: restore the pixel order afterwards.
        const __m256i words = _mm256_permute4x64_epi64(_mm256_packus_epi32(Pack565(a), Pack565(b)), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 2 * x), words);
    }
    TailRgb565(src, dst, x, width);
}

__attribute__((target("ssse3"))) void LineBgr24Ssse3(const uint8_t* src, uint8_t* dst, uint32_t width, int) {
    const __m128i drop = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    uint32_t x = 0;
    for (; x + 4 <= width; x += 4) {
        const __m128i p = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * x)), drop);
        uint8_t* at = dst + 3 * static_cast<std::size_t>(x);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(at), p);
        const uint32_t last = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(p, 8)));
        std::memcpy(at + 8, &last, 4);
    }
    TailBgr24(src, dst, x, width);
}

// The integer formulas of ComputeYuv in single precision: every product and
// sum is an integer below 2^24, so exact. n/1000 truncated toward zero is
// (n + 0.5 * sign(n)) * 0.001 truncated: for |n| <= 255000 its rounding error
// (below 4e-5) never reaches the 0.0005 that keeps it from an integer.
VORN_AVX2 __m256i DivideBy1000(__m256 n) {
    const __m256 bias = _mm256_or_ps(_mm256_and_ps(n, _mm256_set1_ps(-0.0f)), _mm256_set1_ps(0.5f));
    return _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_add_ps(n, bias), _mm256_set1_ps(0.001f)));
}
// The mean of each lane and its pair's other lane, truncated toward zero.
VORN_AVX2 __m256i PairMean(__m256i c) {
    const __m256i sum = _mm256_add_epi32(c, _mm256_shuffle_epi32(c, 0xB1));
    return _mm256_srai_epi32(_mm256_add_epi32(sum, _mm256_srli_epi32(sum, 31)), 1);
}
VORN_AVX2 __m256 Dot(__m256 r, __m256 g, __m256 b, float kr, float kg, float kb) {
    return _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(r, _mm256_set1_ps(kr)), _mm256_mul_ps(g, _mm256_set1_ps(kg))),
                         _mm256_mul_ps(b, _mm256_set1_ps(kb)));
}

// 4:2:2, eight pixels at a time. Luma stays within 0..255 and chroma within
// -127..127 for 8-bit channels, so no clamp is needed.
__attribute__((target("avx2"))) void Line422Avx2(const uint8_t* src, uint8_t* dst, uint32_t width, int subOrder) {
    const __m256i byteMask = _mm256_set1_epi32(0xFF);
    const bool vFirst = subOrder == 1 || subOrder == 3;
    const bool chromaFirst = subOrder >= 2;
    uint32_t x = 0;
    for (; x + 8 <= width; x += 8) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 4 * x));
        const __m256 b = _mm256_cvtepi32_ps(_mm256_and_si256(p, byteMask));
        const __m256 g = _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(p, 8), byteMask));
        const __m256 r = _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(p, 16), byteMask));
        const __m256i y = DivideBy1000(Dot(r, g, b, 299, 587, 114));
        const __m256i u = PairMean(DivideBy1000(Dot(r, g, b, -169, -331, 500)));
        const __m256i v = PairMean(DivideBy1000(Dot(r, g, b, 500, -419, -81)));
        // Even lanes carry the pair's first chroma byte, odd lanes its second.
        const __m256i chroma = vFirst ? _mm256_blend_epi32(v, u, 0xAA) : _mm256_blend_epi32(u, v, 0xAA);
        const __m256i c8 = _mm256_and_si256(chroma, byteMask);
        const __m256i words = chromaFirst ? _mm256_or_si256(c8, _mm256_slli_epi32(y, 8))
                                          : _mm256_or_si256(y, _mm256_slli_epi32(c8, 8));
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi32(words, words), 0x08);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 2 * x), _mm256_castsi256_si128(packed));
    }
    Tail422(src, dst, x, width, subOrder);
}

struct HotLoop {
    int src, dst;
    LineLoop line;
    const char* feature;
};

const HotLoop kHotLoops[] = {
    {kFmtARGB8888, kFmtR565, LineRgb565Avx2, "avx2"},
    {kFmtARGB8888, 7, LineRgb565Avx2, "avx2"},  // "R565.gB-RG": the same bytes
    {kFmtARGB8888, kFmtR888BGR, LineBgr24Ssse3, "ssse3"},
    {kFmtARGB8888, 32, Line422Avx2, "avx2"},
    {kFmtARGB8888, 33, Line422Avx2, "avx2"},
    {kFmtARGB8888, 34, Line422Avx2, "avx2"},
    {kFmtARGB8888, 35, Line422Avx2, "avx2"},
    {kFmtARGB8888, 37, Line422Avx2, "avx2"},
    {kFmtARGB8888, 38, Line422Avx2, "avx2"},
    {kFmtARGB8888, 39, Line422Avx2, "avx2"},
    {kFmtARGB8888, 40, Line422Avx2, "avx2"},
};

bool Supported(const char* feature) {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    return std::strcmp(feature, "avx2") == 0 ? avx2 : ssse3;
}

#endif

}  // namespace

bool ConvertHot(int srcRow, const ImageView& src, int dstRow, const ImageView& dst) {
#ifdef VORN_X86_LOOPS
    for (const HotLoop& h : kHotLoops) {
        if (h.src != srcRow || h.dst != dstRow || !Supported(h.feature)) continue;
        const int subOrder = kPixelFormatTable[dstRow].yuvSubOrder;
        for (uint32_t y = 0; y < dst.height; ++y)
            h.line(src.data + static_cast<std::size_t>(y) * src.stride, dst.data + static_cast<std::size_t>(y) * dst.stride,
                   dst.width, subOrder);
        return true;
    }
#else
    (void)srcRow, (void)src, (void)dstRow, (void)dst;
#endif
    return false;
}
