// The panel window module: the live window over SDL2, built as
// vorn_panel.so and loaded by PanelWindow.cpp when VORN_PANEL asks for a
// window. Nothing of it is linked into the program.
#include <SDL.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "sim/PanelWindowModule.h"

namespace sim {

namespace {

std::atomic<bool> g_displayLost{false};

// Xlib's handler for a broken display connection: it must not return, and
// the default one ends the process. The panel thread stays here instead;
// VORN goes on without its window.
int OnDisplayLost(void*) {
    g_displayLost = true;
    static const char kNote[] = "NOTE: VORN_PANEL=window: the display has gone; the panel is no longer shown.\n";
    if (write(STDERR_FILENO, kNote, sizeof kNote - 1) < 0) {
    }
    for (;;) pause();
}

// Set by an X protocol error (the window destroyed by another client, a
// request the server refused): the window is then taken as closed.
std::atomic<bool> g_xError{false};

// Xlib's handler for protocol errors: the default one prints and ends the
// process from the panel thread. This one only notes the error; Xlib goes on.
int OnXError(void*, void*) {
    g_xError = true;
    return 0;
}

// Installs OnXError in the X library before SDL starts: SDL puts its own
// handler in front and hands errors on to the one it found, and it puts
// that one back when it ends (errors of a window already gone may still
// arrive then). The library stays loaded for the handler's sake.
void GuardX11Errors() {
    void* x11 = dlopen("libX11.so.6", RTLD_NOW);
    if (!x11) return;  // no X library: SDL will not talk X11 either
    using ErrorHandler = int (*)(void*, void*);
    using SetErrorHandler = ErrorHandler (*)(ErrorHandler);
    if (auto set = reinterpret_cast<SetErrorHandler>(dlsym(x11, "XSetErrorHandler"))) set(&OnXError);
}

// Installs OnDisplayLost in the X library SDL uses, when SDL talks X11.
void GuardX11Connection() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return;
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!x11) return;
    using Handler = int (*)(void*);
    using SetHandler = Handler (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(x11, "XSetIOErrorHandler"))) set(&OnDisplayLost);
    dlclose(x11);  // a handle of a library loaded anyway: only our reference goes
}

class SdlWindow {
public:
    ~SdlWindow();
    bool Connect(std::string* why);
    void Show(const uint8_t* rgb, uint32_t width, uint32_t height);
    bool Pump();
    bool closed() const { return closed_; }

private:
    void Close();
    bool LostToXError();
    bool Resize(uint32_t width, uint32_t height);

    bool connected_ = false;
    bool closed_ = false;
    bool exposed_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    std::vector<uint8_t> shown_;  // the picture on screen, width_ x height_
};

SdlWindow::~SdlWindow() {
    Close();
    if (connected_) SDL_Quit();  // the board is the only user of SDL in the program
}

bool SdlWindow::Connect(std::string* why) {
    // A real display only: SDL would otherwise fall back to drawing off
    // screen, and a Wayland attempt without a session prints its own errors.
    // SDL_VIDEODRIVER, when given, is the user's choice.
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* x11 = std::getenv("DISPLAY");
    if (!chosen || !*chosen) {
        const bool hasWayland = wayland && *wayland, hasX11 = x11 && *x11;
        if (!hasWayland && !hasX11) {
            *why = "neither DISPLAY nor WAYLAND_DISPLAY is set";
            return false;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, hasWayland ? (hasX11 ? "wayland,x11" : "wayland") : "x11");
    }
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // Ctrl-C stays VORN's
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");  // plain X images: no GL behind the window
    GuardX11Errors();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        *why = SDL_GetError();
        return false;
    }
    connected_ = true;
    GuardX11Connection();
    return true;
}

void SdlWindow::Close() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
}

bool SdlWindow::Resize(uint32_t width, uint32_t height) {
    int scale = 1;
    SDL_Rect screen;
    if (SDL_GetDisplayUsableBounds(0, &screen) == 0 && screen.w > 0 && screen.h > 0)
        scale = std::max(1, std::min(screen.w / static_cast<int>(width), screen.h / static_cast<int>(height)));
    char title[64];
    std::snprintf(title, sizeof title, "VORN simulated panel %ux%u", width, height);
    const int w = static_cast<int>(width) * scale, h = static_cast<int>(height) * scale;
    if (!window_) {
        window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, w, h, SDL_WINDOW_SHOWN);
        if (!window_) return false;
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer_) return false;
    } else {
        SDL_SetWindowTitle(window_, title);
        SDL_SetWindowSize(window_, w, h);
    }
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING,
                                 static_cast<int>(width), static_cast<int>(height));
    if (!texture_) return false;
    width_ = width;
    height_ = height;
    return true;
}

// After an X error the window is closed, with one note; the outputs go on.
bool SdlWindow::LostToXError() {
    if (closed_ || !g_xError) return closed_;
    static const char kNote[] = "NOTE: VORN_PANEL=window: the window has gone (X error); the panel is no longer shown.\n";
    if (write(STDERR_FILENO, kNote, sizeof kNote - 1) < 0) {
    }
    Close();  // further errors of the window already gone are noted and ignored
    closed_ = true;
    return true;
}

void SdlWindow::Show(const uint8_t* rgb, uint32_t width, uint32_t height) {
    if (!connected_ || LostToXError() || !rgb || width == 0 || height == 0) return;
    const std::size_t bytes = static_cast<std::size_t>(width) * height * 3;
    const bool resized = width != width_ || height != height_ || !window_;
    if (!resized && !exposed_ && std::memcmp(rgb, shown_.data(), bytes) == 0) return;
    if (resized && !Resize(width, height)) {
        Close();
        closed_ = true;
        return;
    }
    SDL_UpdateTexture(texture_, nullptr, rgb, static_cast<int>(width * 3));
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
    shown_.assign(rgb, rgb + bytes);
    exposed_ = false;
    LostToXError();
}

bool SdlWindow::Pump() {
    if (!connected_) return false;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT ||
            (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
            Close();
            closed_ = true;
        } else if (event.type == SDL_WINDOWEVENT && (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                                                     event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
            exposed_ = true;
        }
    }
    return !LostToXError();
}

void* Connect(char* why, std::size_t whySize) {
    auto* window = new SdlWindow;
    std::string reason;
    if (window->Connect(&reason)) return window;
    delete window;
    if (whySize) std::snprintf(why, whySize, "%s", reason.c_str());
    return nullptr;
}

void Show(void* window, const uint8_t* rgb, uint32_t width, uint32_t height) {
    static_cast<SdlWindow*>(window)->Show(rgb, width, height);
}

int Pump(void* window) { return static_cast<SdlWindow*>(window)->Pump() ? 1 : 0; }
int Closed(void* window) { return static_cast<SdlWindow*>(window)->closed() ? 1 : 0; }
void Destroy(void* window) { delete static_cast<SdlWindow*>(window); }
int DisplayLost() { return g_displayLost ? 1 : 0; }

constexpr VornPanelModule kModule = {
    kPanelModuleVersion, sizeof(VornPanelModule), Connect, Show, Pump, Closed, Destroy, DisplayLost,
};

}  // namespace

}  // namespace sim

extern "C" __attribute__((visibility("default"))) const VornPanelModule* vorn_panel_module_v1() {
    return &sim::kModule;
}
