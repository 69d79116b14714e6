// Subpatterns: painters that fill one rectangle of the canvas. Patterns 8..29
// fill the canvas inside its border with one; UBER tiles them.
#pragma once
#include "display/PatternHelpers.h"

namespace display {

enum SubpatternId : int {
    SUB_FQUAD = 0, SUB_WQUAD, SUB_RQUAD, SUB_GQUAD, SUB_BQUAD, SUB_CQUAD, SUB_MQUAD, SUB_YQUAD, SUB_XQUAD,
    SUB_WHEEL = 9, SUB_SMEAR = 10,
    SUB_FRUIT_SET = 11, SUB_FRUIT1 = 12, SUB_FRUIT2, SUB_FRUIT3, SUB_FRUIT4,
    SUB_CHILD_SET = 16, SUB_CHILD1 = 17, SUB_CHILD2, SUB_CHILD3, SUB_CHILD4,
    SUB_DOTTE = 21, SUB_HTCH1, SUB_HTCH2, SUB_HLINE, SUB_VLINE, SUB_XLINE, SUB_ALPHA, SUB_RAINB, SUB_GRAYS,
};

// Fills (x, y, w, h) with subpattern `id`; the rectangle must lie inside the
// canvas. Unknown ids and empty rectangles paint nothing.
void PaintSubpattern(const Canvas& canvas, int id, int x, int y, int w, int h);

}  // namespace display
