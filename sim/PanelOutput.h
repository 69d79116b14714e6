// The panel's outputs beside the simulated board, chosen by the setting
// VORN_PANEL: a comma-separated list of "window" (a live window) and PNG
// file names (ending in .png).
//
// A thread of its own follows the panel frame by frame (at the frame rate
// the timing registers and the pixel clock give, kept between 10 and 240
// frames a second) from snapshots of the chip taken between bus writes, so
// the host's commands are not held up by composing:
// - a PNG file is written at the end of each frame in which the bus wrote to
//   the chip and the picture changed, and once more when the outputs end;
// - the window shows every frame that differs from the last; closing it
//   leaves everything else running.
// Problems (no display, a file that cannot be written, an unknown item) are
// told once each on standard error, one line; nothing else is printed.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "sim/Board.h"

namespace sim {

struct PanelOutputChoice {
    bool window = false;
    std::vector<std::string> pngFiles;
    std::vector<std::string> unknown;  // items that are neither
};

// Splits a VORN_PANEL value (items trimmed of blanks; "window" ignoring case).
PanelOutputChoice ParsePanelSetting(const std::string& setting);

class PanelOutputs {
public:
    // Starts the outputs `setting` asks for (nothing for an empty one).
    PanelOutputs(const Board& board, const std::string& setting);
    // Writes the last picture, closes the window and ends the thread.
    ~PanelOutputs();
    PanelOutputs(const PanelOutputs&) = delete;
    PanelOutputs& operator=(const PanelOutputs&) = delete;

    bool active() const { return thread_.joinable(); }

private:
    // What the thread uses besides the board. The thread holds it to its own
    // end, so it outlives these outputs when they must leave the thread
    // behind (a display that hangs).
    struct Shared;
    static void Run(std::shared_ptr<Shared> shared, const Board* board);

    const Board& board_;
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};

}  // namespace sim
