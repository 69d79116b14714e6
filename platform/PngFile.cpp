#include "platform/PngFile.h"

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/Files.h"

namespace platform {

namespace {

// Where libpng's errors land. The jump target lives in libpng's own
// png_jmpbuf; the functions that set it keep only plain data alive across it.
struct PngErrorState {
    char message[160];
};

[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
    auto* state = static_cast<PngErrorState*>(png_get_error_ptr(png));
    if (state) std::snprintf(state->message, sizeof state->message, "%s", message ? message : "libpng error");
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// Reads the header (the chunks before the picture data): width and height.
// Returns false with the reason when libpng fails; the caller destroys
// `png`/`info`. Nothing the size of a row is allocated yet.
bool ReadHeader(png_structp png, png_infop info, FILE* file, uint32_t& width, uint32_t& height) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
    // A chunk's stated length is allocated before its data is read: without a
    // limit a few bytes claiming a 2 GB text chunk would take 2 GB. Picture
    // data is streamed and not bound by this; no ancillary chunk needs more.
    png_set_chunk_malloc_max(png, 16u << 20);
    png_set_chunk_cache_max(png, 1000);
    png_read_info(png, info);
    width = png_get_image_width(png, info);
    height = png_get_image_height(png, info);
    return true;
}

// Sets up the transformations to 8-bit RGB. libpng allocates its row
// buffers here (up to 8 bytes a pixel), so the caller checks the size first.
bool SetUpRgb(png_structp png, png_infop info, int& passes) {
    if (setjmp(png_jmpbuf(png))) return false;
    const int colour = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (depth == 16) png_set_scale_16(png);
    // Alpha, also the one a transparency chunk adds on expansion, is dropped.
    png_set_strip_alpha(png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return true;
}

bool ReadRows(png_structp png, png_infop info, uint8_t* pixels, uint32_t width, uint32_t height, int passes) {
    if (setjmp(png_jmpbuf(png))) return false;
    const png_size_t rowBytes = png_get_rowbytes(png, info);
    if (rowBytes != static_cast<png_size_t>(width) * 3) png_error(png, "unexpected row layout");
    for (int pass = 0; pass < passes; ++pass)
        for (uint32_t y = 0; y < height; ++y)
            png_read_row(png, pixels + static_cast<std::size_t>(y) * width * 3, nullptr);
    png_read_end(png, nullptr);
    return true;
}

bool WriteAll(png_structp png, png_infop info, FILE* file, uint32_t width, uint32_t height, bool grey,
              const uint8_t* pixels) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, grey ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * (grey ? 1 : 3);
    for (uint32_t y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(pixels + static_cast<std::size_t>(y) * rowBytes));
    png_write_end(png, nullptr);
    return true;
}

// Walks the chunk lengths after the signature: every chunk up to IEND must
// lie inside the file. libpng allocates what a chunk claims before it reads
// the data, so a few broken bytes claiming a 2 GB chunk would otherwise take
// 2 GB. Leaves the file just after the signature.
bool ChunksFitTheFile(FILE* file) {
    if (std::fseek(file, 0, SEEK_END) != 0) return false;
    const long size = std::ftell(file);
    long at = 8;
    while (size >= 0 && at + 8 <= size) {
        unsigned char head[8];
        if (std::fseek(file, at, SEEK_SET) != 0 || std::fread(head, 1, 8, file) != 8) return false;
        const uint32_t length = (uint32_t{head[0]} << 24) | (uint32_t{head[1]} << 16) | (uint32_t{head[2]} << 8) | head[3];
        if (length > 0x7FFFFFFFu || static_cast<uint64_t>(at) + 12 + length > static_cast<uint64_t>(size)) return false;
        if (std::memcmp(head + 4, "IEND", 4) == 0) break;
        at += 12 + static_cast<long>(length);
    }
    return std::fseek(file, 8, SEEK_SET) == 0;
}

bool OpenHeader(const std::string& path, FILE*& file, png_structp& png, png_infop& info, PngErrorState& state,
                uint32_t& width, uint32_t& height, std::string& reason) {
    file = OpenFile(path, "rb");
    if (!file) {
        reason = "cannot open the file";
        return false;
    }
    unsigned char signature[8] = {};
    if (std::fread(signature, 1, 8, file) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
        reason = "not a PNG file";
        return false;
    }
    if (!ChunksFitTheFile(file)) {
        reason = "a chunk runs past the end of the file";
        return false;
    }
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, OnPngError, OnPngWarning);
    info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        reason = "out of memory";
        return false;
    }
    png_set_sig_bytes(png, 8);
    if (!ReadHeader(png, info, file, width, height)) {
        reason = state.message;
        return false;
    }
    return true;
}

void CloseRead(FILE* file, png_structp png, png_infop info) {
    if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (file) std::fclose(file);
}

}  // namespace

bool PngReadSize(const std::string& path, uint32_t& width, uint32_t& height, std::string& reason) {
    FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    PngErrorState state{};
    uint32_t w = 0, h = 0;
    const bool ok = OpenHeader(path, file, png, info, state, w, h, reason);
    CloseRead(file, png, info);
    if (ok) {
        width = w;
        height = h;
    }
    return ok;
}

bool PngRead(const std::string& path, uint64_t maxBytes, PngImage& image, bool& tooLarge, std::string& reason) {
    tooLarge = false;
    FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    PngErrorState state{};
    uint32_t width = 0, height = 0;
    int passes = 1;
    bool ok = OpenHeader(path, file, png, info, state, width, height, reason);
    if (ok) {
        // The picture, and libpng's two row buffers of up to 8 bytes a pixel.
        const uint64_t bytes = static_cast<uint64_t>(width) * height * 3;
        const uint64_t rowBuffers = static_cast<uint64_t>(width) * 16;
        if (width == 0 || height == 0 || bytes > maxBytes || rowBuffers > maxBytes) {
            tooLarge = width != 0 && height != 0;
            reason = tooLarge ? "the picture is too large" : "the picture is empty";
            ok = false;
        }
    }
    if (ok) {
        ok = SetUpRgb(png, info, passes);
        if (!ok) reason = state.message;
    }
    if (ok) {
        image.width = width;
        image.height = height;
        image.grey = false;
        image.pixels.assign(static_cast<std::size_t>(width) * height * 3, 0);
        ok = ReadRows(png, info, image.pixels.data(), width, height, passes);
        if (!ok) reason = state.message;
    }
    CloseRead(file, png, info);
    if (!ok) image.pixels.clear();
    return ok;
}

bool PngWrite(const std::string& path, uint32_t width, uint32_t height, bool grey, const uint8_t* pixels,
              bool& notOpened, std::string& reason) {
    FILE* file = OpenFile(path, "wb");
    notOpened = file == nullptr;
    if (!file) {
        reason = "cannot be opened, or is no regular file";
        return false;
    }
    PngErrorState state{};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, OnPngError, OnPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = png && info && WriteAll(png, info, file, width, height, grey, pixels);
    if (!ok) reason = (png && info) ? state.message : "out of memory";
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        reason = "cannot finish writing the file";
    }
    return ok;
}

}  // namespace platform
