/*
 * Encodes a panel picture with libpng and puts it in place of the target file by a rename.
 * WritePanelPng checks the picture, gets a temporary file beside the target, passes it to
 * FinishPanelPng and then gives the guard back. FinishPanelPng takes over the descriptor and the
 * temporary name: whatever happens, it closes the one and renames or removes the other.
 */
#include "panel/PanelPng.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <vector>

namespace compose {

namespace {

// libpng reports errors by a long jump: nothing with a destructor lives in
// this frame.
bool Encode(std::FILE* file, const PanelImage& image, const png_bytep* rows, char* why, std::size_t whySize) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) {
        std::snprintf(why, whySize, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // setjmp returns a second time, with a value other than 0, when a later libpng call fails, so
    // this branch is also the clean-up for every error below.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::snprintf(why, whySize, "PNG encoding failed");
        return false;
    }
    png_init_io(png, file);
    png_set_compression_level(png, 1);  // a picture every frame: speed before size
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, const_cast<png_bytepp>(rows));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// A rename replaces the target in one step only within one file system, hence the target's own
// folder. "a.png" gives ".", "/a.png" gives "/" and "dir/a.png" gives "dir".
std::string Folder(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool HasPixels(const PanelImage& image) {
    return image.width != 0 && image.height != 0 && image.rgb.size() >= std::size_t{image.width} * image.height * 3;
}

// The mkstemp pattern of the temporary file for `path`: hidden, in the same
// folder ("dir/.name.XXXXXX").
std::string TemporaryPanelPattern(const std::string& path) { return Folder(path) + "/." + BaseName(path) + ".XXXXXX"; }

// Encodes into `fd` (the open file `temp`, beside `path`), gives it `mode`
// and renames it over `path`; on any failure the temporary file is removed
// and `error` says why.
bool FinishPanelPng(int fd, const std::string& temp, const PanelImage& image, const std::string& path, unsigned mode,
                    std::string* error) {
    std::FILE* file = fdopen(fd, "wb");
    if (!file) {
        *error = std::strerror(errno);
        // Without a stream no fclose will close the descriptor, so it is closed here.
        close(fd);
        unlink(temp.c_str());
        return false;
    }
    char why[128] = "";
    bool ok = EncodePanelPng(file, image, why, sizeof why);
    // Forces the buffered bytes out now, so that a full disk shows up before the rename replaces
    // the old picture.
    if (ok && (std::fflush(file) != 0 || std::ferror(file))) {
        std::snprintf(why, sizeof why, "%s", std::strerror(errno));
        ok = false;
    }
    // mkstemp creates the file for its owner alone; fchmod sets the wanted bits whatever the umask
    // is.
    if (ok && fchmod(fileno(file), mode) != 0) {
        std::snprintf(why, sizeof why, "%s", std::strerror(errno));
        ok = false;
    }
    // The stream is closed on failure too, but an error here counts only if nothing failed
    // earlier, so the first reason is the one reported.
    if (std::fclose(file) != 0 && ok) {
        std::snprintf(why, sizeof why, "%s", std::strerror(errno));
        ok = false;
    }
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
        std::snprintf(why, sizeof why, "%s", std::strerror(errno));
        ok = false;
    }
    if (!ok) {
        unlink(temp.c_str());
        *error = why;
    }
    return ok;
}

}  // namespace

bool EncodePanelPng(std::FILE* file, const PanelImage& image, char* why, std::size_t whySize) {
    if (!HasPixels(image)) {
        std::snprintf(why, whySize, "the panel has no pixels");
        return false;
    }
    // The row table lives here and not in Encode, where a long jump would skip its destructor.
    std::vector<png_bytep> rows(image.height);
    for (uint32_t y = 0; y < image.height; ++y)
        rows[y] = const_cast<png_bytep>(image.rgb.data() + std::size_t{y} * image.width * 3);
    return Encode(file, image, rows.data(), why, whySize);
}

bool WritePanelPng(const PanelImage& image, const std::string& path, unsigned mode, std::string* error,
                   const TemporaryFileGuard& guard) {
    // Checked before a file is made, so an empty picture leaves the folder and the target
    // untouched.
    if (!HasPixels(image)) {
        *error = "the panel has no pixels";
        return false;
    }
    const std::string pattern = TemporaryPanelPattern(path);
    // A copy, because mkstemp writes the final name over the pattern it is given.
    std::string temp = pattern;
    int held = -1;
    const int fd = guard.create ? guard.create(pattern, temp, held) : mkstemp(temp.data());
    if (fd < 0) {
        *error = std::strerror(errno);
        return false;
    }
    const bool written = FinishPanelPng(fd, temp, image, path, mode, error);  // renamed or removed
    if (guard.release) guard.release(held);
    return written;
}

}  // namespace compose
