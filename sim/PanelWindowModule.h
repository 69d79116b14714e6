// The table the panel window module (vorn_panel.so, SDL2 behind it) hands to
// PanelWindow.cpp. The module exports one symbol, vorn_panel_module_v1,
// returning the table; the front checks `version` and `size` first. A window
// is an opaque handle, used from one thread only.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr uint32_t kPanelModuleVersion = 1;
inline constexpr const char* kPanelModuleFile = "vorn_panel.so";
inline constexpr const char* kPanelModulePackage = "vorn-panel";  // the Debian package that brings it
inline constexpr const char* kPanelModuleSymbol = "vorn_panel_module_v1";

extern "C" {

struct VornPanelModule {
    uint32_t version;  // kPanelModuleVersion
    uint32_t size;     // sizeof(VornPanelModule) as the module was built
    // Connects to the display: a window handle, or null with the reason in
    // `why` (zero-terminated, cut to `whySize`).
    void* (*connect)(char* why, std::size_t whySize);
    // Shows `width` x `height` pixels of red, green, blue bytes, top row first.
    void (*show)(void* window, const uint8_t* rgb, uint32_t width, uint32_t height);
    // Handles the window's events; 0 once the user has closed it.
    int (*pump)(void* window);
    int (*closed)(void* window);
    // Closes the window and the display connection; null is not allowed.
    void (*destroy)(void* window);
    // 1 once the display connection broke (see PanelWindow::DisplayLost).
    int (*displayLost)();
};

typedef const VornPanelModule* (*VornPanelModuleEntry)();

}  // extern "C"
