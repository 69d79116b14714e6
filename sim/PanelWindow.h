// A live window on the simulated panel. SDL2 draws it from the module
// vorn_panel.so, loaded by the first Connect, so a board without a window
// never maps SDL2 or the display libraries. All calls come from one thread:
// the one that opened it.
#pragma once
#include <cstdint>
#include <string>

#include "sim/PanelFeed.h"

namespace sim {

class PanelWindow {
public:
    PanelWindow() = default;
    ~PanelWindow();
    PanelWindow(const PanelWindow&) = delete;
    PanelWindow& operator=(const PanelWindow&) = delete;

    // Connects to the display; false (and `*why`) when there is none or the
    // window module is missing or does not load. SDL leaves the process's
    // signal handling alone.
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
    void* window_ = nullptr;  // the module's window, once connected
    bool closed_ = false;
};

}  // namespace sim
