// PANEL: the panel as the chip scans it out, composed on the host from what
// is read back of the chip through the open adapter (display/PanelReadback.h,
// the rules in panel/): PANEL alone shows how the picture is laid out, PANEL
// SAVE writes it as a PNG file, PANEL COMPARE checks it against a PNG file.
#pragma once
#include "value/ArgVector.h"

namespace display {

bool CmdPanel(int argc, ArgVector& argv, Value& result);

}  // namespace display
