/*
 * Turns a frame number into plan.frameSize bytes, taken from a video, a picture file or a raw
 * file. MakeFrameSource picks the source by the plan's kind, and the caller then reads frames
 * through the common interface. Pictures and raw files are opened anew for each frame, while a
 * video keeps one reader open and can also split the work into Decode and Convert, with a token
 * carrying the picture between them. The sources keep a reference to the plan, so it must outlive
 * them. Failures come back as text in error.
 */
#include "display/FrameSources.h"

#include <sys/types.h>

#include <cstdio>
#include <cstring>

#include "display/AviWin.h"
#include "display/Conv.h"
#include "display/FileArgs.h"
#include "display/ImageFile.h"
#include "display/LoadPlan.h"
#include "platform/Files.h"
#include "platform/VideoFile.h"

namespace display {

namespace {

// A token from Decode must end in exactly one call of Convert or Discard, since both release the
// picture.
class VideoSource : public FrameSource {
public:
    explicit VideoSource(const LoadPlan& plan) : plan_(plan) {}
    bool Open(std::string& error) override {
        AviLoadResult opened = reader_.Open(plan_.firstName, plan_.s.format);
        // The caller's buffers have the planned size, so a reader that would produce another size
        // is refused. The code comes from the picture loaders' list, hence the false for
        // fromReader.
        if (opened.code == 0 && reader_.frameSize() != plan_.frameSize) opened = {IFE_DATA_CONVERT, false};
        if (opened.code == 0) return true;
        error = Name(opened);
        return false;
    }
    bool Read(uint32_t k, uint8_t* frame, std::string& error) override {
        // k counts from the start position: with P=10, frame 2 is picture 12 of the video.
        const AviLoadResult read =
            reader_.Read(plan_.s.position + k, frame, static_cast<std::size_t>(plan_.frameSize));
        if (read.code == 0) return true;
        error = Name(read);
        return false;
    }

    bool TwoStage() const override { return true; }
    bool Decode(uint32_t k, void*& token, std::string& error) override {
        platform::VideoPicture* picture = nullptr;
        const AviLoadResult decoded = reader_.Decode(plan_.s.position + k, &picture);
        // The token is handed over before the code is checked, so it is null if a failed decode
        // left the picture unset.
        token = picture;
        if (decoded.code == 0) return true;
        error = Name(decoded);
        return false;
    }
    // Consumes the token on failure as well as on success, so the caller must not discard it
    // afterwards.
    bool Convert(void* token, uint8_t* frame, Scratch& scratch, std::string& error) override {
        auto* picture = static_cast<platform::VideoPicture*>(token);
        // The swaps lend the caller's buffers to the reader and take them back, so memory grown
        // for one frame is there for the next. The second pair comes before the error check, or a
        // failed conversion would lose them.
        AviFrameReader::Scratch buffers;
        buffers.bitmap.swap(scratch.a);
        buffers.topDown.swap(scratch.b);
        const AviLoadResult converted =
            reader_.Convert(picture, frame, static_cast<std::size_t>(plan_.frameSize), buffers);
        buffers.bitmap.swap(scratch.a);
        buffers.topDown.swap(scratch.b);
        platform::VideoReleasePicture(picture);
        if (converted.code == 0) return true;
        error = Name(converted);
        return false;
    }
    // For pictures that were decoded but will not be converted.
    void Discard(void* token) override { platform::VideoReleasePicture(static_cast<platform::VideoPicture*>(token)); }
    bool ConvertDecodes() const override { return reader_.framesStandAlone(); }
    bool ConvertsQuickly() const override { return reader_.convertsWhole(); }

private:
    // Video reader and picture loader number their errors separately; fromReader tells which list
    // the code belongs to.
    static std::string Name(const AviLoadResult& r) {
        return r.fromReader ? std::string(AviErrorName(r.code)) : ImageFileErrorText(r.code);
    }

    const LoadPlan& plan_;
    AviFrameReader reader_;
};

class PictureSource : public FrameSource {
public:
    explicit PictureSource(const LoadPlan& plan) : plan_(plan) {}
    bool Read(uint32_t k, uint8_t* frame, std::string& error) override {
        const std::string name = plan_.FrameName(k);
        const std::size_t size = static_cast<std::size_t>(plan_.frameSize);
        // A smaller picture of a sequence leaves the rest of its frame 0,
        // whatever the frame buffer held before.
        if (plan_.sequence) std::memset(frame, 0, size);
        // Every picture of a sequence goes into a frame of the first one's size.
        uint32_t w = plan_.width, h = plan_.height;
        // The first picture set the frame size and needs no check. The comparison is by bytes in
        // the target format. A probe that fails is passed over here, and the loader below then
        // gives the error.
        if (k > 0 && probeImage(name, &w, &h, nullptr) == IFE_OK &&
            PixelFormatImageSize(plan_.s.format, w, h) > plan_.frameSize) {
            char text[512];
            std::snprintf(text, sizeof text, "'%s' is %ux%u, larger than the first picture of the sequence (%ux%u).",
                          name.c_str(), w, h, plan_.width, plan_.height);
            error = text;
            return false;
        }
        // Kinds other than BMP, PPM and PGM fall through to the PNG loader. The factory keeps
        // videos and raw files away from this class.
        int code = IFE_OK;
        if (plan_.kind == ImageKind::Bmp) code = loadBmp(name, frame, size, plan_.s.format);
        else if (plan_.kind == ImageKind::Ppm) code = loadPpm(name, frame, size, plan_.s.format);
        else if (plan_.kind == ImageKind::Pgm) code = loadPgm(name, frame, size, plan_.s.format);
        else code = loadPng(name, frame, size, plan_.s.format);
        if (code == IFE_OK) return true;
        // Only a failure to open has a system reason worth adding, such as a missing file.
        error = code == IFE_FILE_OPEN ? std::string(ImageFileErrorName(code)) + " " + platform::FileErrorText(name)
                                      : ImageFileErrorText(code);
        return false;
    }

private:
    const LoadPlan& plan_;
};

// A raw frame: the file's bytes from the offset on. A shorter file leaves
// the rest of its frame 0.
class RawSource : public FrameSource {
public:
    explicit RawSource(const LoadPlan& plan) : plan_(plan) {}
    bool Read(uint32_t k, uint8_t* frame, std::string&) override {
        const std::size_t size = static_cast<std::size_t>(plan_.frameSize);
        // got stays 0 when the file cannot be opened or positioned, so the whole frame becomes 0
        // and Read still returns true. With a frame of 1000 bytes, an offset of 100 and a file of
        // 700, 600 bytes are read and the last 400 are cleared.
        std::size_t got = 0;
        FileCloser file;
        file.f = platform::OpenFile(plan_.FrameName(k), "rb");
        if (file.f && fseeko(file.f, static_cast<off_t>(plan_.s.offset), SEEK_SET) == 0)
            got = std::fread(frame, 1, size, file.f);
        std::memset(frame + got, 0, size - got);
        return true;
    }

private:
    const LoadPlan& plan_;
};

}  // namespace

// Kinds that are neither video nor raw are pictures, and PictureSource chooses the loader itself.
std::unique_ptr<FrameSource> MakeFrameSource(const LoadPlan& plan) {
    switch (plan.kind) {
        case ImageKind::Video: return std::make_unique<VideoSource>(plan);
        case ImageKind::None: return std::make_unique<RawSource>(plan);
        default: return std::make_unique<PictureSource>(plan);
    }
}

}  // namespace display
