// Command sequences that set the panel up in every way its composition
// knows: INIT, windows for both layers, every layer format, LUT changes,
// rotation, alpha and the key colour. Each runs after INIT; the tests that
// use them compare the pictures PANEL SAVE and the board's panel make of
// them, on one adapter and across adapters.
#pragma once
#include <ostream>

namespace vorntest {

struct PanelSequence {
    const char* name;
    const char* commands;  // lines, each ending in a newline
};

// The name, for a test's parameter.
inline void PrintTo(const PanelSequence& s, std::ostream* out) { *out << '"' << s.name << '"'; }

// After INIT: main RGB 8:8:8 at 0, the PIP 64 x 64 at (160, 0) over 38400h.
// The PIP's memory is filled 32 bits at a time (a length in units, the
// pattern's bytes lowest first): a fill writes one unit at a time, and over
// USB every unit is a transfer of its own.
inline constexpr PanelSequence kPanelSequences[] = {
    {"INIT and bars", "show pat=bars\n"},
    {"main RGB 5:6:5, PIP RGB 5:6:5 turned 90 with alpha",
     "win f=1\nshow pat=bars\nwin pip x=40 y=30 w=100 h=60 f=1 r=90 al=40\nf32 38400 l1770 f81ff81f\n"},
    {"main 8-bit grey, PIP 8-bit grey cut at the corner",
     "win f=2\nshow pat=bars\nwin pip f=2 x=280 y=200 w=100 h=100 al=16\nf32 38400 l9c4 80808080\n"},
    {"main RGB 8:8:8 + LUT with a changed LUT1 entry", "win f=4\nshow pat=bars\nl1 init\nl1 ff 12 34 56\n"},
    {"main RGB 5:6:5 + LUT, PIP RGB 8:8:8 + LUT with LUT2 changes",
     "win f=5\nl1 init\nshow pat=bars\nl1 1f 80 80 80\nwin pip f=4 x=0 y=0 w=50 h=50\nl2 init\n"
     "f32 38400 l753 40404040\nl2 40 ff 00 80\n"},
    {"main RGB 3:3:2 + LUT turned 180, PIP 3:3:2 + LUT turned 270 with the key",
     "win f=6 r=180\nl1 init\nshow pat=bars\nwin pip f=6 r=270 x=200 y=100 w=80 h=120 tr=on tc=e0e0c0\n"
     "l2 init\nf32 38400 l960 e3e3e3e3\nf32 38400 l80 ffffffff\n"},
    {"main turned 270, PIP RGB 8:8:8 turned 180 with the key and alpha",
     "win r=270\nshow pat=bars\nwin pip r=180 x=10 y=10 w=120 h=90 tr=on tc=00ff00 al=48\n"
     "f32 38400 l1fa4 ff00 ff00ff00 ff000000\n"},
};

}  // namespace vorntest
