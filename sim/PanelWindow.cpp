#include "sim/PanelWindow.h"

#include <SDL.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

}  // namespace

bool PanelWindow::DisplayLost() { return g_displayLost; }

PanelWindow::~PanelWindow() {
    Close();
    if (connected_) SDL_Quit();  // the board is the only user of SDL in the program
}

bool PanelWindow::Connect(std::string* why) {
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
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        *why = SDL_GetError();
        return false;
    }
    connected_ = true;
    GuardX11Connection();
    return true;
}

void PanelWindow::Close() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
}

bool PanelWindow::Resize(uint32_t width, uint32_t height) {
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

void PanelWindow::Show(const PanelImage& image) {
    if (!connected_ || closed_ || image.width == 0 || image.height == 0) return;
    const bool resized = image.width != width_ || image.height != height_ || !window_;
    if (!resized && !exposed_ && image == shown_) return;
    if (resized && !Resize(image.width, image.height)) {
        Close();
        closed_ = true;
        return;
    }
    SDL_UpdateTexture(texture_, nullptr, image.rgb.data(), static_cast<int>(image.width * 3));
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
    shown_ = image;
    exposed_ = false;
}

bool PanelWindow::Pump() {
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
    return !closed_;
}

}  // namespace sim
