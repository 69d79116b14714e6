// The front of the panel window: SDL2 lives in the module vorn_panel.so
// (PanelWindowSdl.cpp), loaded by the first Connect.
#include "sim/PanelWindow.h"

#include <atomic>
#include <mutex>

#include "sim/ModuleFile.h"
#include "sim/PanelWindowModule.h"

namespace sim {

namespace {

std::atomic<const VornPanelModule*> g_module{nullptr};

// The module, loaded on the first call; null (and `*why`) when it is missing,
// does not load or is of another version. Tried once.
const VornPanelModule* Module(std::string* why) {
    static std::once_flag once;
    static std::string loadError;
    std::call_once(once, [] {
        std::string reason;
        void* entry = LoadModuleSymbol(kPanelModuleFile, kPanelModulePackage, kPanelModuleSymbol, &reason);
        const VornPanelModule* table = entry ? reinterpret_cast<VornPanelModuleEntry>(entry)() : nullptr;
        if (!entry)
            loadError = "no window module: " + reason;
        else if (!table || table->version != kPanelModuleVersion || table->size < sizeof(VornPanelModule))
            loadError = std::string("no window module: ") + kPanelModuleFile + " is of another VORN version";
        else
            g_module = table;
    });
    if (!g_module) *why = loadError;
    return g_module;
}

}  // namespace

bool PanelWindow::DisplayLost() {
    const VornPanelModule* module = g_module;
    return module && module->displayLost() != 0;
}

PanelWindow::~PanelWindow() {
    if (window_) g_module.load()->destroy(window_);
}

bool PanelWindow::Connect(std::string* why) {
    if (window_) return true;
    const VornPanelModule* module = Module(why);
    if (!module) return false;
    char reason[256] = {};
    window_ = module->connect(reason, sizeof reason);
    if (!window_) {
        *why = reason;
        return false;
    }
    return true;
}

void PanelWindow::Show(const PanelImage& image) {
    if (!window_ || closed_ || image.rgb.size() < static_cast<std::size_t>(image.width) * image.height * 3) return;
    g_module.load()->show(window_, image.rgb.data(), image.width, image.height);
    closed_ = g_module.load()->closed(window_) != 0;
}

bool PanelWindow::Pump() {
    if (!window_) return false;
    closed_ = g_module.load()->pump(window_) == 0;
    return !closed_;
}

}  // namespace sim
