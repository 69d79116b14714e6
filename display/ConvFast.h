// Inside the converter: loops specialised for common source rows, byte for
// byte the same as the per-pixel path. Not for use outside display/.
#pragma once
#include "display/PixelOps.h"

namespace display {

// Converts when a specialised loop exists for the pair; false otherwise
// (nothing written then). Both views are already checked and clipped.
// `stream`: the destination is written past the cache where the loops can
// (a frame another thread reads later).
bool ConvertFast(int srcRow, const ImageView& src, int dstRow, const ImageView& dst, bool stream = false);

// Vector line loops for the hottest pairs, when the processor has them (and
// they are enabled); false otherwise. Called first by ConvertFast.
bool ConvertHot(int srcRow, const ImageView& src, int dstRow, const ImageView& dst, bool stream = false);

// Turns the vector line loops off and on (on by default), so that the scalar
// specialised loops that stand in for them elsewhere can be checked too.
void EnableVectorLoops(bool on);

}  // namespace display
