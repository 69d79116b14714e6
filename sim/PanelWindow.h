// A live window on the simulated panel (SDL2). All calls come from one
// thread: the one that opened it.
#pragma once
#include <cstdint>
#include <string>

#include "sim/PanelCompose.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace sim {

class PanelWindow {
public:
    PanelWindow() = default;
    ~PanelWindow();
    PanelWindow(const PanelWindow&) = delete;
    PanelWindow& operator=(const PanelWindow&) = delete;

    // Connects to the display; false (and `*why`) when there is none.
    // SDL leaves the process's signal handling alone.
    bool Connect(std::string* why);
    // Shows `image`: the window appears with the first picture that has
    // pixels, titled "VORN simulated panel WxH", scaled by the largest whole
    // factor that fits the screen, and follows changes of the panel size.
    void Show(const PanelImage& image);
    // Handles the window's events; false once the user has closed it (the
    // window is then gone for good).
    bool Pump();
    bool closed() const { return closed_; }
    // True once the display connection broke (X11). The thread that used the
    // window then waits for ever inside the X library, as it must not return
    // there: it can only be left behind.
    static bool DisplayLost();

private:
    void Close();
    bool Resize(uint32_t width, uint32_t height);

    bool connected_ = false;
    bool closed_ = false;
    bool exposed_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    PanelImage shown_;
};

}  // namespace sim
