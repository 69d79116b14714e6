/*
 * Takes a snapshot of the simulated board, composes its panel image and moves the pixels into the
 * caller's picture; with another adapter it returns false before touching the picture.
 */
#include "python/SimPanel.h"

#include "hcl/usbibridge.h"
#include "sim/Board.h"
#include "sim/PanelFeed.h"
#include "simdriver/SimDriver.h"

namespace pyvorn {

bool ComposeSimulatedPanel(PanelPicture* out) {
    if (!hcl::UsingSimulatedBoard()) return false;
    sim::PanelSnapshot snapshot;
    simdriver::SimBoard().TakePanelSnapshot(&snapshot);
    sim::PanelImage image;
    sim::ComposePanel(snapshot.state, snapshot.timing, snapshot.nowNs, &image);
    out->width = image.width;
    out->height = image.height;
    out->rgb = std::move(image.rgb);
    return true;
}

}  // namespace pyvorn
