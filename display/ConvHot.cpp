// Vector line loops for the conversions every picture takes: the painted
// "ARGB8888.ARGB" canvas and the 24-bit pixels of image files ("R888.R-G-B",
// "R888.B-G-R") into the chip's layer formats, the 24-bit orders and the
// interleaved 4:2:2 rows. Eight pixels at a time are unpacked into 32-bit
// lanes (B, G, R, A from the lowest byte up) and packed into the destination
// layout; each line ends with the per-pixel operations. Every loop gives
// exactly the bytes of the per-pixel path. Chosen at run time when the
// processor has AVX2.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "display/ConvFast.h"
#include "display/PixelOps.h"
#include "display/YuvLoops.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace display {
#define VORN_X86_LOOPS 1
#endif

namespace {

#ifdef VORN_X86_LOOPS

#define VORN_AVX2 __attribute__((target("avx2"), always_inline)) inline

// Rows 32..35 and 37..40: pairs of pixels interleaved in four bytes.
constexpr bool IsInterleaved422(int row) { return (row >= 32 && row <= 35) || (row >= 37 && row <= 40); }

// --- Unpacking eight source pixels ------------------------------------------

template <int SRC>
constexpr int kSourceBytes = SRC == kFmtARGB8888 ? 4 : 3;

// Pixels x .. x+7 of a line may be unpacked when every byte the loads touch
// lies in the line: 24-bit pixels are read with two 16-byte loads, the second
// one 12 bytes on, so four bytes past the eighth pixel.
template <int SRC>
constexpr uint32_t kLookAhead = SRC == kFmtARGB8888 ? 8 : 10;

template <int SRC>
VORN_AVX2 __m256i Unpack8(const uint8_t* at) {
    if constexpr (SRC == kFmtARGB8888) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    } else {
        const __m256i bytes = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 12)), 1);
        // Alpha is 0 for sources without it.
        const __m256i order = SRC == kFmtR888BGR
                                  ? _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0, 1, 2, -1, 3,
                                                     4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1)
                                  : _mm256_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1, 2, 1, 0, -1, 5,
                                                     4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
        return _mm256_shuffle_epi8(bytes, order);
    }
}

// --- Arithmetic -------------------------------------------------------------

VORN_AVX2 __m256i Channel(__m256i lanes, int shift) {
    return _mm256_and_si256(_mm256_srli_epi32(lanes, shift), _mm256_set1_epi32(0xFF));
}

// The integer formulas of ComputeYuv in single precision: every product and
// sum is an integer below 2^24, so exact. n/1000 truncated toward zero is
// (n + 0.5 * sign(n)) * 0.001 truncated: for |n| <= 255000 its rounding error
// (below 4e-5) never reaches the 0.0005 that keeps it from an integer.
VORN_AVX2 __m256i DivideBy1000(__m256 n) {
    const __m256 bias = _mm256_or_ps(_mm256_and_ps(n, _mm256_set1_ps(-0.0f)), _mm256_set1_ps(0.5f));
    return _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_add_ps(n, bias), _mm256_set1_ps(0.001f)));
}
struct Rgb8 {
    __m256 r, g, b;
};
VORN_AVX2 Rgb8 Floats(__m256i lanes) {
    return {_mm256_cvtepi32_ps(Channel(lanes, 16)), _mm256_cvtepi32_ps(Channel(lanes, 8)), _mm256_cvtepi32_ps(Channel(lanes, 0))};
}
VORN_AVX2 __m256i Weighted(const Rgb8& c, float kr, float kg, float kb) {
    return DivideBy1000(_mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(c.r, _mm256_set1_ps(kr)), _mm256_mul_ps(c.g, _mm256_set1_ps(kg))),
                                      _mm256_mul_ps(c.b, _mm256_set1_ps(kb))));
}
// The mean of each lane and its pair's other lane, truncated toward zero.
VORN_AVX2 __m256i PairMean(__m256i c) {
    const __m256i sum = _mm256_add_epi32(c, _mm256_shuffle_epi32(c, 0xB1));
    return _mm256_srai_epi32(_mm256_add_epi32(sum, _mm256_srli_epi32(sum, 31)), 1);
}

// Eight 32-bit lanes holding values below 2^16 as eight 16-bit words, in order.
VORN_AVX2 __m128i Words(__m256i lanes) {
    return _mm256_castsi256_si128(_mm256_permute4x64_epi64(_mm256_packus_epi32(lanes, lanes), 0x08));
}
// Eight 32-bit lanes holding bytes as eight bytes, in order.
VORN_AVX2 uint64_t Bytes(__m256i lanes) {
    const __m128i words = Words(lanes);
    return static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_packus_epi16(words, words)));
}

// --- Packing eight pixels ---------------------------------------------------

template <int DST>
constexpr int kDestinationBytes = DST == kFmtR888BGR || DST == kFmtR888RGB ? 3 : DST == kFmtM8 || DST == kFmtR332 ? 1 : 2;

// `stream`: 16-byte stores that pass the cache by where they are aligned
// (for frames another thread reads later).
template <int DST>
VORN_AVX2 void Pack8(uint8_t* at, __m256i lanes, int subOrder, bool stream) {
    (void)stream;
    if constexpr (DST == kFmtR565 || DST == 7) {  // "R565.gB-RG" holds the same bytes
        const __m256i r = _mm256_and_si256(_mm256_srli_epi32(lanes, 8), _mm256_set1_epi32(0xF800));
        const __m256i g = _mm256_and_si256(_mm256_srli_epi32(lanes, 5), _mm256_set1_epi32(0x07E0));
        const __m256i b = _mm256_and_si256(_mm256_srli_epi32(lanes, 3), _mm256_set1_epi32(0x001F));
        const __m128i words = Words(_mm256_or_si256(_mm256_or_si256(r, g), b));
        if (stream && (reinterpret_cast<uintptr_t>(at) & 15) == 0)
            _mm_stream_si128(reinterpret_cast<__m128i*>(at), words);
        else
            _mm_storeu_si128(reinterpret_cast<__m128i*>(at), words);
    } else if constexpr (DST == kFmtR888BGR || DST == kFmtR888RGB) {
        const __m256i order = DST == kFmtR888BGR
                                  ? _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0, 1, 2, 4, 5, 6,
                                                     8, 9, 10, 12, 13, 14, -1, -1, -1, -1)
                                  : _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1, 2, 1, 0, 6, 5, 4,
                                                     10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
        const __m256i packed = _mm256_shuffle_epi8(lanes, order);
        const __m128i low = _mm256_castsi256_si128(packed), high = _mm256_extracti128_si256(packed, 1);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(at), low);
        const uint32_t low8 = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(low, 8)));
        std::memcpy(at + 8, &low8, 4);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(at + 12), high);
        const uint32_t high8 = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(high, 8)));
        std::memcpy(at + 20, &high8, 4);
    } else if constexpr (DST == kFmtM8) {
        const uint64_t grey = Bytes(Weighted(Floats(lanes), 299, 587, 114));
        std::memcpy(at, &grey, 8);
    } else if constexpr (DST == kFmtR332) {
        const __m256i r = _mm256_and_si256(_mm256_srli_epi32(lanes, 16), _mm256_set1_epi32(0xE0));
        const __m256i g = _mm256_and_si256(_mm256_srli_epi32(lanes, 11), _mm256_set1_epi32(0x1C));
        const __m256i b = _mm256_and_si256(_mm256_srli_epi32(lanes, 6), _mm256_set1_epi32(0x03));
        const uint64_t packed = Bytes(_mm256_or_si256(_mm256_or_si256(r, g), b));
        std::memcpy(at, &packed, 8);
    } else {
        static_assert(IsInterleaved422(DST));
        // Luma stays within 0..255 and chroma within -127..127 for 8-bit
        // channels, so no clamp is needed.
        const Rgb8 c = Floats(lanes);
        const __m256i y = Weighted(c, 299, 587, 114);
        const __m256i u = PairMean(Weighted(c, -169, -331, 500));
        const __m256i v = PairMean(Weighted(c, 500, -419, -81));
        // Even lanes carry the pair's first chroma byte, odd lanes its second.
        const bool vFirst = subOrder == 1 || subOrder == 3;
        const __m256i chroma = _mm256_and_si256(vFirst ? _mm256_blend_epi32(v, u, 0xAA) : _mm256_blend_epi32(u, v, 0xAA),
                                                _mm256_set1_epi32(0xFF));
        const __m256i words = subOrder >= 2 ? _mm256_or_si256(chroma, _mm256_slli_epi32(y, 8))
                                            : _mm256_or_si256(y, _mm256_slli_epi32(chroma, 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at), Words(words));
    }
}

// --- Lines ------------------------------------------------------------------

// The rest of a line from pixel `from` (even) on, through the per-pixel operations.
template <int SRC, int DST>
void LineEnd(const uint8_t* src, uint8_t* dst, uint32_t from, uint32_t width, int subOrder) {
    const ImageView s{const_cast<uint8_t*>(src), width, 1, static_cast<std::size_t>(kSourceBytes<SRC>) * width};
    if constexpr (IsInterleaved422(DST)) {
        const YuvGroupLayout& g = kLayout422[subOrder];
        PixelValue p0{}, p1{};
        for (uint32_t x = from; x < width; x += 2) {
            ReadPixelAt<SRC>(s, x, 0, p0);
            ReadPixelAt<SRC>(s, LastOf(x + 1, width), 0, p1);
            ComputeYuv(p0);
            ComputeYuv(p1);
            uint8_t* at = dst + static_cast<std::size_t>(x / 2) * 4;
            at[g.y[0]] = p0.y;
            at[g.y[1]] = p1.y;
            at[g.u] = ChromaByte((p0.u + p1.u) / 2);
            at[g.v] = ChromaByte((p0.v + p1.v) / 2);
        }
    } else {
        (void)subOrder;
        const ImageView d{dst, width, 1, static_cast<std::size_t>(kDestinationBytes<DST>) * width};
        PixelValue p{};
        for (uint32_t x = from; x < width; ++x) {
            ReadPixelAt<SRC>(s, x, 0, p);
            WritePixelAt<DST>(d, x, 0, p);
        }
    }
}

template <int SRC, int DST>
__attribute__((target("avx2"))) void Line(const uint8_t* src, uint8_t* dst, uint32_t width, int subOrder, bool stream) {
    uint32_t x = 0;
    for (; x + kLookAhead<SRC> <= width; x += 8)
        Pack8<DST>(dst + static_cast<std::size_t>(x) * kDestinationBytes<DST>,
                   Unpack8<SRC>(src + static_cast<std::size_t>(x) * kSourceBytes<SRC>), subOrder, stream);
    LineEnd<SRC, DST>(src, dst, x, width, subOrder);
}

using LineLoop = void (*)(const uint8_t* src, uint8_t* dst, uint32_t width, int subOrder, bool stream);

struct HotLoop {
    int src, dst;
    LineLoop line;
};

template <int SRC>
constexpr HotLoop Hot(int dst, LineLoop line) {
    return {SRC, dst, line};
}

#define VORN_HOT_FROM(SRC)                                                                                        \
    Hot<SRC>(kFmtR565, Line<SRC, kFmtR565>), Hot<SRC>(7, Line<SRC, 7>), Hot<SRC>(kFmtR888BGR, Line<SRC, kFmtR888BGR>), \
        Hot<SRC>(kFmtR888RGB, Line<SRC, kFmtR888RGB>), Hot<SRC>(kFmtM8, Line<SRC, kFmtM8>),                       \
        Hot<SRC>(kFmtR332, Line<SRC, kFmtR332>), Hot<SRC>(32, Line<SRC, 32>), Hot<SRC>(33, Line<SRC, 33>),        \
        Hot<SRC>(34, Line<SRC, 34>), Hot<SRC>(35, Line<SRC, 35>), Hot<SRC>(37, Line<SRC, 37>),                    \
        Hot<SRC>(38, Line<SRC, 38>), Hot<SRC>(39, Line<SRC, 39>), Hot<SRC>(40, Line<SRC, 40>)

const HotLoop kHotLoops[] = {VORN_HOT_FROM(kFmtARGB8888), VORN_HOT_FROM(kFmtR888RGB), VORN_HOT_FROM(kFmtR888BGR)};

#undef VORN_HOT_FROM

#endif

bool g_vectorLoops = true;

}  // namespace

void EnableVectorLoops(bool on) { g_vectorLoops = on; }

bool ConvertHot(int srcRow, const ImageView& src, int dstRow, const ImageView& dst, bool stream) {
#ifdef VORN_X86_LOOPS
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (!avx2 || !g_vectorLoops) return false;
    for (const HotLoop& h : kHotLoops) {
        if (h.src != srcRow || h.dst != dstRow) continue;
        const int subOrder = kPixelFormatTable[dstRow].yuvSubOrder;
        for (uint32_t y = 0; y < dst.height; ++y)
            h.line(src.data + static_cast<std::size_t>(y) * src.stride, dst.data + static_cast<std::size_t>(y) * dst.stride,
                   dst.width, subOrder, stream);
        if (stream) _mm_sfence();  // the streamed stores reach memory before anyone is told
        return true;
    }
#else
    (void)srcRow, (void)src, (void)dstRow, (void)dst, (void)stream, (void)g_vectorLoops;
#endif
    return false;
}

}  // namespace display
