/*
 * Forwards picture writes to the panel code, adding one process-wide guard held in a plain global
 * without a lock.
 */
#include "sim/PanelPng.h"

#include <string>

namespace sim {

namespace {

compose::TemporaryFileGuard g_guard;

}  // namespace

bool WritePanelPng(const PanelImage& image, const std::string& path, unsigned mode, std::string* error) {
    return compose::WritePanelPng(image, path, mode, error, g_guard);
}

void SetTemporaryFileGuard(compose::TemporaryFileGuard guard) { g_guard = guard; }

}  // namespace sim
