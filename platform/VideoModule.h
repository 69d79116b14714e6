// The table the video module (vorn_video.so, FFmpeg behind it) hands to the
// front in VideoFile.cpp. The module exports one symbol,
// vorn_video_module_v1, returning the table; the front checks `version` and
// `size` before it calls anything. The functions mean what the VideoFile.h
// functions of the same names mean; paths come with their length, so a name
// with a NUL in it reaches the module whole.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/VideoFile.h"

inline constexpr uint32_t kVideoModuleVersion = 3;
inline constexpr const char* kVideoModuleFile = "vorn_video.so";
inline constexpr const char* kVideoModulePackage = "vorn-video";  // the Debian package that brings it
inline constexpr const char* kVideoModuleSymbol = "vorn_video_module_v1";

extern "C" {

struct VornVideoModule {
    uint32_t version;  // kVideoModuleVersion
    uint32_t size;     // sizeof(VornVideoModule) as the module was built
    uint32_t (*openFile)(const char* path, std::size_t length, platform::VideoFile** file);
    uint32_t (*openStream)(platform::VideoFile* file, platform::VideoStreamInfo* info);
    uint32_t (*openDecoder)(platform::VideoFile* file);
    int (*decoderOpen)(const platform::VideoFile* file);
    uint32_t (*getFrame)(platform::VideoFile* file, uint32_t position, platform::VideoFrame* frame);
    uint32_t (*closeDecoder)(platform::VideoFile* file);
    void (*closeFile)(platform::VideoFile* file);
    // The reason of this thread's last failure inside the module ("" when none).
    const char* (*lastError)();
    uint32_t (*decodePicture)(platform::VideoFile* file, uint32_t position, platform::VideoPicture** picture);
    uint32_t (*convertPictureRows)(platform::VideoPicture* picture, uint32_t first, uint32_t count, uint8_t* bits,
                                   uint32_t stride);
    void (*releasePicture)(platform::VideoPicture* picture);
    int (*framesStandAlone)(const platform::VideoFile* file);
    // 1 when the picture was converted (VideoConvertPictureAs), 0 when not.
    int (*convertPictureAs)(platform::VideoPicture* picture, uint32_t layout, uint8_t* bits, uint32_t stride);
};

typedef const VornVideoModule* (*VornVideoModuleEntry)();

}  // extern "C"
