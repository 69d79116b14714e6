// The front of the video service: the FFmpeg side lives in the module
// vorn_video.so (VideoFfmpeg.cpp), loaded on the first VideoOpenFile, so a
// VORN that never reads a video file never maps FFmpeg's libraries.
#include "platform/VideoFile.h"

#include <mutex>

#include "platform/Module.h"
#include "platform/VideoModule.h"

namespace platform {

namespace {

thread_local std::string t_lastError;

const VornVideoModule* g_module = nullptr;
std::string g_loadError;  // why the module is not there, once tried

// The module, loaded on the first call; null (with g_loadError) when it is
// missing, does not load or is of another version. Tried once.
const VornVideoModule* Module() {
    static std::once_flag once;
    std::call_once(once, [] {
        std::string why;
        void* entry = LoadModuleSymbol(kVideoModuleFile, kVideoModulePackage, kVideoModuleSymbol, &why);
        const VornVideoModule* table = entry ? reinterpret_cast<VornVideoModuleEntry>(entry)() : nullptr;
        if (!entry) {
            g_loadError = "the video service is not available: " + why;
        } else if (!table || table->version != kVideoModuleVersion || table->size < sizeof(VornVideoModule)) {
            g_loadError = std::string("the video service is not available: ") + kVideoModuleFile +
                          " is of another VORN version";
        } else {
            g_module = table;
        }
    });
    return g_module;
}

// The module's reason after a failure it reported.
uint32_t Forward(uint32_t code) {
    if (code != 0) {
        const char* reason = g_module->lastError();
        t_lastError = reason ? reason : "";
    }
    return code;
}

uint32_t NotOpen(const char* reason) {
    t_lastError = reason;
    return kVideoNoStream;
}

}  // namespace

const std::string& VideoLastError() { return t_lastError; }

uint32_t VideoOpenFile(const std::string& path, VideoFile** file) {
    *file = nullptr;
    t_lastError.clear();
    if (!Module()) {
        t_lastError = g_loadError;
        return kVideoNoService;
    }
    return Forward(g_module->openFile(path.data(), path.size(), file));
}

// A file exists only once the module is loaded, so the others need no load.
uint32_t VideoOpenStream(VideoFile* file, VideoStreamInfo* info) {
    if (!file || !g_module) return NotOpen("no open file");
    return Forward(g_module->openStream(file, info));
}

uint32_t VideoOpenDecoder(VideoFile* file) {
    if (!file || !g_module) return NotOpen("no open stream");
    return Forward(g_module->openDecoder(file));
}

bool VideoDecoderOpen(const VideoFile* file) { return file && g_module && g_module->decoderOpen(file) != 0; }

uint32_t VideoGetFrame(VideoFile* file, uint32_t position, VideoFrame* frame) {
    if (!file || !g_module) return NotOpen("the decoder is not open");
    return Forward(g_module->getFrame(file, position, frame));
}

uint32_t VideoDecodePicture(VideoFile* file, uint32_t position, VideoPicture** picture) {
    *picture = nullptr;
    if (!file || !g_module) return NotOpen("the decoder is not open");
    return Forward(g_module->decodePicture(file, position, picture));
}

uint32_t VideoConvertPictureRows(VideoPicture* picture, uint32_t first, uint32_t count, uint8_t* bits,
                                 uint32_t stride) {
    if (!picture || !g_module) return NotOpen("no decoded picture");
    return Forward(g_module->convertPictureRows(picture, first, count, bits, stride));
}

bool VideoConvertPictureAs(VideoPicture* picture, VideoRowLayout layout, uint8_t* bits, uint32_t stride) {
    return picture && bits && g_module &&
           g_module->convertPictureAs(picture, static_cast<uint32_t>(layout), bits, stride) != 0;
}

void VideoReleasePicture(VideoPicture* picture) {
    if (picture && g_module) g_module->releasePicture(picture);
}

bool VideoFramesStandAlone(const VideoFile* file) {
    return file && g_module && g_module->framesStandAlone(file) != 0;
}

uint32_t VideoCloseDecoder(VideoFile* file) {
    if (!file || !g_module) return NotOpen("no open file");
    return Forward(g_module->closeDecoder(file));
}

void VideoCloseFile(VideoFile* file) {
    if (file && g_module) g_module->closeFile(file);
}

}  // namespace platform
