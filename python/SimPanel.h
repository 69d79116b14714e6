// The panel of the simulated board as a picture, for Board.panel().
#pragma once
#include <cstdint>
#include <vector>

namespace pyvorn {

struct PanelPicture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgb;  // three bytes a pixel (R, G, B), top line first
};

// Composes what the simulated board's panel shows now; false (and nothing
// composed) when the adapter in use is not the simulated board.
bool ComposeSimulatedPanel(PanelPicture* out);

}  // namespace pyvorn
