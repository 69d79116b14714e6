#include "platform/VideoYuvRows.h"

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VORN_X86_ROWS 1
#endif

namespace platform {

namespace {

// A 16.16 factor scaled by 2^13 (a 3.13 factor for the converter's 16-bit
// multiplies, rounded and held to 16 bits).
int16_t Round16(int64_t value) {
    const int64_t r = (value + (int64_t{1} << 15)) >> 16;
    if (r < -0x7FFF) return static_cast<int16_t>(-0x8000);
    if (r > 0x7FFF) return 0x7FFF;
    return static_cast<int16_t>(r);
}

// The vector instructions' arithmetic, one lane at a time.
int16_t MulHigh(int16_t a, int16_t b) { return static_cast<int16_t>((int32_t{a} * int32_t{b}) >> 16); }
int16_t AddSat(int a, int b) { return static_cast<int16_t>(std::clamp(a + b, -32768, 32767)); }
uint8_t ToByte(int16_t a) { return static_cast<uint8_t>(std::clamp<int>(a, 0, 255)); }

struct Bgr {
    uint8_t b, g, r;
};

// Pixel x of a row.
Bgr PlainPixel(const YuvFactors& f, const uint8_t* y, const uint8_t* u, const uint8_t* v, uint32_t x) {
    const int16_t uu = AddSat(u[x / 2] << 3, -f.uOffset);
    const int16_t vv = AddSat(v[x / 2] << 3, -f.vOffset);
    const int16_t luma = MulHigh(static_cast<int16_t>((y[x] << 3) - f.yOffset), f.y);
    const int16_t green = AddSat(MulHigh(uu, f.ug), MulHigh(vv, f.vg));
    return {ToByte(AddSat(MulHigh(uu, f.ub), luma)), ToByte(AddSat(green, luma)),
            ToByte(AddSat(MulHigh(vv, f.vr), luma))};
}

uint16_t R565(const Bgr& p) {
    return static_cast<uint16_t>((p.r & 0xF8) << 8 | (p.g & 0xFC) << 3 | p.b >> 3);
}

// Pixels x .. end - 1 of one row, one at a time, as BGR or as RGB 5:6:5.
template <bool kR565>
void PlainPixels(const YuvFactors& f, const uint8_t* y, const uint8_t* u, const uint8_t* v, uint32_t x,
                 uint32_t end, uint8_t* out) {
    for (; x < end; ++x) {
        const Bgr p = PlainPixel(f, y, u, v, x);
        if constexpr (kR565) {
            const uint16_t w = R565(p);
            out[2 * x] = static_cast<uint8_t>(w);
            out[2 * x + 1] = static_cast<uint8_t>(w >> 8);
        } else {
            out[3 * x] = p.b;
            out[3 * x + 1] = p.g;
            out[3 * x + 2] = p.r;
        }
    }
}

#ifdef VORN_X86_ROWS

// Where output byte k of 16-byte part `part` of 16 pixels' BGR comes from,
// for colour `colour` (0 blue, 1 green, 2 red): in the packed bytes the
// even pixels come first, then the odd ones. 0x80 (zero) for the other
// colours' bytes.
__m128i InterleaveMask(int part, int colour) {
    alignas(16) uint8_t m[16];
    for (int k = 0; k < 16; ++k) {
        const int n = 16 * part + k;
        const int pixel = n / 3;
        m[k] = n % 3 == colour ? static_cast<uint8_t>(pixel % 2 == 0 ? pixel / 2 : 8 + pixel / 2) : 0x80;
    }
    return _mm_load_si128(reinterpret_cast<const __m128i*>(m));
}

struct Masks {
    __m128i part[3][3];
    Masks() {
        for (int p = 0; p < 3; ++p)
            for (int c = 0; c < 3; ++c) part[p][c] = InterleaveMask(p, c);
    }
};

#define VORN_AVX2 __attribute__((target("avx2"), always_inline)) inline

// 32 bytes to `at`; `stream`: past the cache where `at` is aligned to 16
// bytes (as a frame buffer's rows are), else an ordinary store.
VORN_AVX2 void Store(__m256i* at, __m256i bytes, bool stream) {
    const uintptr_t alignment = reinterpret_cast<uintptr_t>(at) & 31;
    if (stream && alignment == 0) {
        _mm256_stream_si256(at, bytes);
    } else if (stream && alignment == 16) {
        __m128i* half = reinterpret_cast<__m128i*>(at);
        _mm_stream_si128(half, _mm256_castsi256_si128(bytes));
        _mm_stream_si128(half + 1, _mm256_extracti128_si256(bytes, 1));
    } else {
        _mm256_storeu_si256(at, bytes);
    }
}

// A colour held to 0..255, as the byte packing does.
VORN_AVX2 __m256i ColourByte(__m256i c) {
    return _mm256_min_epi16(_mm256_max_epi16(c, _mm256_setzero_si256()), _mm256_set1_epi16(0x00ff));
}

// Sixteen pixels' colours as RGB 5:6:5 words.
VORN_AVX2 __m256i Pack565(__m256i b, __m256i g, __m256i r) {
    const __m256i redBits = _mm256_set1_epi16(static_cast<short>(0xF800));
    const __m256i red = _mm256_and_si256(_mm256_slli_epi16(ColourByte(r), 8), redBits);
    const __m256i green = _mm256_and_si256(_mm256_slli_epi16(ColourByte(g), 3), _mm256_set1_epi16(0x07E0));
    return _mm256_or_si256(_mm256_or_si256(red, green), _mm256_srli_epi16(ColourByte(b), 3));
}

// The colours of 32 pixels in 16-bit lanes, the even pixels apart from the
// odd ones: lane 0 of each holds pixels 0-15, lane 1 pixels 16-31.
struct Colours {
    __m256i blueEven, blueOdd, greenEven, greenOdd, redEven, redOdd;
};

// 32 pixels' BGR (96 bytes) at `out`.
VORN_AVX2 void PutBgr(uint8_t* out, const Colours& c, const __m256i (&m)[3][3], bool stream) {
    const __m256i b = _mm256_packus_epi16(c.blueEven, c.blueOdd);
    const __m256i g = _mm256_packus_epi16(c.greenEven, c.greenOdd);
    const __m256i r = _mm256_packus_epi16(c.redEven, c.redOdd);
    __m256i part[3];
    for (int p = 0; p < 3; ++p)
        part[p] = _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(b, m[p][0]), _mm256_shuffle_epi8(g, m[p][1])),
                                  _mm256_shuffle_epi8(r, m[p][2]));
    // Each lane holds 16 pixels' 48 bytes in three parts.
    __m256i* o = reinterpret_cast<__m256i*>(out);
    Store(o, _mm256_permute2x128_si256(part[0], part[1], 0x20), stream);
    Store(o + 1, _mm256_permute2x128_si256(part[2], part[0], 0x30), stream);
    Store(o + 2, _mm256_permute2x128_si256(part[1], part[2], 0x31), stream);
}

// 32 pixels' RGB 5:6:5 words (64 bytes) at `out`.
VORN_AVX2 void Put565(uint8_t* out, const Colours& c, bool stream) {
    const __m256i e = Pack565(c.blueEven, c.greenEven, c.redEven);
    const __m256i o = Pack565(c.blueOdd, c.greenOdd, c.redOdd);
    const __m256i low = _mm256_unpacklo_epi16(e, o), high = _mm256_unpackhi_epi16(e, o);
    __m256i* at = reinterpret_cast<__m256i*>(out);
    Store(at, _mm256_permute2x128_si256(low, high, 0x20), stream);
    Store(at + 1, _mm256_permute2x128_si256(low, high, 0x31), stream);
}

// `rows` luma rows (one or two) that share one chroma row, 32 pixels at a
// time, as BGR or as RGB 5:6:5; the rest of each row one pixel at a time.
template <bool kR565>
__attribute__((target("avx2"))) void VectorRows(const YuvFactors& f, const uint8_t* const* y, uint8_t* const* out,
                                                int rows, const uint8_t* u, const uint8_t* v, uint32_t width,
                                                bool stream) {
    __m256i m[3][3] = {};
    if constexpr (!kR565) {
        static const Masks masks;
        for (int p = 0; p < 3; ++p)
            for (int c = 0; c < 3; ++c) m[p][c] = _mm256_broadcastsi128_si256(masks.part[p][c]);
    }
    const __m256i yFactor = _mm256_set1_epi16(f.y);
    const __m256i vrFactor = _mm256_set1_epi16(f.vr);
    const __m256i ubFactor = _mm256_set1_epi16(f.ub);
    const __m256i vgFactor = _mm256_set1_epi16(f.vg);
    const __m256i ugFactor = _mm256_set1_epi16(f.ug);
    const __m256i yOffset = _mm256_set1_epi16(f.yOffset);
    const __m256i uOffset = _mm256_set1_epi16(f.uOffset);
    const __m256i vOffset = _mm256_set1_epi16(f.vOffset);
    const __m256i lowBytes = _mm256_set1_epi16(0x00ff);
    uint32_t x = 0;
    for (; x + 32 <= width; x += 32) {
        // Chroma for 32 pixels: 16 samples, lane 0 for pixels 0-15, lane 1
        // for 16-31, as the luma's even and odd words below.
        __m256i uu = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(u + x / 2)));
        __m256i vv = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v + x / 2)));
        uu = _mm256_subs_epi16(_mm256_slli_epi16(uu, 3), uOffset);
        vv = _mm256_subs_epi16(_mm256_slli_epi16(vv, 3), vOffset);
        const __m256i blue = _mm256_mulhi_epi16(uu, ubFactor);
        const __m256i red = _mm256_mulhi_epi16(vv, vrFactor);
        const __m256i green = _mm256_adds_epi16(_mm256_mulhi_epi16(uu, ugFactor), _mm256_mulhi_epi16(vv, vgFactor));
        for (int r = 0; r < rows; ++r) {
            const __m256i luma = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(y[r] + x));
            __m256i even = _mm256_sub_epi16(_mm256_slli_epi16(_mm256_and_si256(luma, lowBytes), 3), yOffset);
            __m256i odd = _mm256_sub_epi16(_mm256_slli_epi16(_mm256_srli_epi16(luma, 8), 3), yOffset);
            even = _mm256_mulhi_epi16(even, yFactor);
            odd = _mm256_mulhi_epi16(odd, yFactor);
            const Colours c{_mm256_adds_epi16(blue, even),  _mm256_adds_epi16(blue, odd),
                            _mm256_adds_epi16(green, even), _mm256_adds_epi16(green, odd),
                            _mm256_adds_epi16(red, even),   _mm256_adds_epi16(red, odd)};
            if constexpr (kR565)
                Put565(out[r] + 2 * x, c, stream);
            else
                PutBgr(out[r] + 3 * x, c, m, stream);
        }
    }
    for (int r = 0; r < rows; ++r) PlainPixels<kR565>(f, y[r], u, v, x, width, out[r]);
}

#endif

template <typename Rows>
void EachRow(const YuvPlanes& p, uint32_t first, uint32_t count, uint8_t* bits, std::size_t stride, Rows rows) {
    for (uint32_t i = 0; i < count;) {
        const uint32_t row = first + i;
        const uint32_t chroma = p.halfHeightChroma ? row / 2 : row;
        // Two luma rows share a chroma row in 4:2:0.
        const int n = p.halfHeightChroma && row % 2 == 0 && i + 1 < count ? 2 : 1;
        const uint8_t* y[2] = {p.y + std::ptrdiff_t{row} * p.yStride, p.y + std::ptrdiff_t{row + 1} * p.yStride};
        uint8_t* out[2] = {bits + std::size_t{i} * stride, bits + std::size_t{i + 1} * stride};
        rows(y, out, n, p.u + std::ptrdiff_t{chroma} * p.uStride, p.v + std::ptrdiff_t{chroma} * p.vStride);
        i += static_cast<uint32_t>(n);
    }
}

template <bool kR565>
void PlainRows(const YuvFactors& factors, const YuvPlanes& planes, uint32_t first, uint32_t count, uint8_t* bits,
               std::size_t stride) {
    EachRow(planes, first, count, bits, stride,
            [&](const uint8_t* const* y, uint8_t* const* out, int n, const uint8_t* u, const uint8_t* v) {
                for (int r = 0; r < n; ++r) PlainPixels<kR565>(factors, y[r], u, v, 0, planes.width, out[r]);
            });
}

// The vector rows where the CPU has AVX2, else the plain ones.
template <bool kR565>
void Rows(const YuvFactors& factors, const YuvPlanes& planes, uint32_t first, uint32_t count, uint8_t* bits,
          std::size_t stride, bool stream) {
#ifdef VORN_X86_ROWS
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        EachRow(planes, first, count, bits, stride,
                [&](const uint8_t* const* y, uint8_t* const* out, int n, const uint8_t* u, const uint8_t* v) {
                    VectorRows<kR565>(factors, y, out, n, u, v, planes.width, stream);
                });
        if (stream) _mm_sfence();  // the streamed stores reach memory before anyone is told
        return;
    }
#endif
    (void)stream;
    PlainRows<kR565>(factors, planes, first, count, bits, stride);
}

}  // namespace

YuvPlanes YuvPlanesOf(const uint8_t* const* data, const int* strides, uint32_t width, bool halfHeightChroma) {
    YuvPlanes p;
    p.y = data[0];
    p.u = data[1];
    p.v = data[2];
    p.yStride = strides[0];
    p.uStride = strides[1];
    p.vStride = strides[2];
    p.width = width;
    p.halfHeightChroma = halfHeightChroma;
    return p;
}

YuvFactors YuvFactorsFor(const int inverse[4], bool fullRange, int brightness, int contrast, int saturation) {
    int64_t crv = inverse[0];
    int64_t cbu = inverse[1];
    int64_t cgu = -int64_t{inverse[2]};
    int64_t cgv = -int64_t{inverse[3]};
    int64_t cy = 1 << 16;
    int64_t oy = 0;
    if (!fullRange) {
        cy = cy * 255 / 219;
        oy = int64_t{16} << 16;
    } else {
        crv = crv * 224 / 255;
        cbu = cbu * 224 / 255;
        cgu = cgu * 224 / 255;
        cgv = cgv * 224 / 255;
    }
    cy = (cy * contrast) >> 16;
    crv = (crv * contrast * saturation) >> 32;
    cbu = (cbu * contrast * saturation) >> 32;
    cgu = (cgu * contrast * saturation) >> 32;
    cgv = (cgv * contrast * saturation) >> 32;
    oy -= int64_t{256} * brightness;
    YuvFactors f;
    f.y = Round16(cy * (1 << 13));
    f.vr = Round16(crv * (1 << 13));
    f.ub = Round16(cbu * (1 << 13));
    f.vg = Round16(cgv * (1 << 13));
    f.ug = Round16(cgu * (1 << 13));
    f.yOffset = Round16(oy * (1 << 3));
    f.uOffset = 0x0400;
    f.vOffset = 0x0400;
    return f;
}

void YuvRowsToBgrPlain(const YuvFactors& factors, const YuvPlanes& planes, uint32_t first, uint32_t count,
                       uint8_t* bits, std::size_t stride) {
    PlainRows<false>(factors, planes, first, count, bits, stride);
}

void YuvRowsToBgr(const YuvFactors& factors, const YuvPlanes& planes, uint32_t first, uint32_t count, uint8_t* bits,
                  std::size_t stride, bool stream) {
    Rows<false>(factors, planes, first, count, bits, stride, stream);
}

void YuvRowsToR565Plain(const YuvFactors& factors, const YuvPlanes& planes, uint32_t first, uint32_t count,
                        uint8_t* bits, std::size_t stride) {
    PlainRows<true>(factors, planes, first, count, bits, stride);
}

void YuvRowsToR565(const YuvFactors& factors, const YuvPlanes& planes, uint32_t first, uint32_t count,
                   uint8_t* bits, std::size_t stride, bool stream) {
    Rows<true>(factors, planes, first, count, bits, stride, stream);
}

}  // namespace platform
