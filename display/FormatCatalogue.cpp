// The catalogue listing that SHOW ?? prints.
#include <cstring>

#include "console/Log.h"
#include "display/Conv.h"

namespace display {

// Prints heading, one row per format and legend in that order, and returns false at the first line
// that LogPrint does not accept, so a long listing can end early.
bool PrintPixelFormatCatalogue() {
    static const char* const kHead[] = {
        "\n",
        "                 List of all possible formats for SHOW\n",
        "                 To use, specify F=n where n is the index as given below.\n",
        "                 Warning: The chip may not support the format specified.\n\n",
        "                 Index\tBPP\tFormat\t\tSub-ordering\n",
        "                 -----\t---\t------\t\t-------------------------\n",
    };
    static const char* const kLegend[] = {
        "\n",
        "               * Indicates valid format on this chip\n\n",
        "                 BPP:\n",
        "                   Values inside parentheses indicate effective-BPP\n",
        "                 Sub-ordering: \n",
        "                   x ... bits or bytes padded for alignment\n",
        "                   + ... the next line (only shown for YUV420 format)\n",
        "                   - ... access size boundary\n",
        "                   RGB666.Rx-Gx-Bx = 18bpp, 2bit padding, 1byte access\n",
        "                   RGB888.RG-B = 24bpp packed, 2byte access size\n",
        "                   RGB888.xR-GB = 24bpp unpacked, 2byte access size\n",
    };
    // The text goes through "%s", so a percent sign in a heading or legend line would print as it
    // stands.
    for (const char* line : kHead)
        if (!LogPrint(MSG_OUT, "%s", line)) return false;
    // Starting with the family of format 0 avoids a blank line above the first row. After that a
    // blank line appears where the family name changes, so formats of one family must be
    // neighbours in the table to be shown as one group.
    const char* previousFamily = PixelFormatFamily(0);
    for (int i = 0; i < kPixelFormatCount; ++i) {
        const char* family = PixelFormatFamily(i);
        if (std::strcmp(family, previousFamily) != 0 && !LogPrint(MSG_OUT, "\n")) return false;
        previousFamily = family;
        // A negative count marks an effective depth: -12 is printed as (12), and 12 without
        // parentheses.
        const int bits = PixelFormatBitsShown(i);
        const char mark = IsChipLayerFormat(i) ? '*' : ' ';
        // The index shown is the table position plus kExtendedFormatBase, the number to give as
        // F=. Both row formats must keep the same columns.
        const bool ok = bits < 0 ? LogPrint(MSG_OUT, "               %c %-5d\t(%d)\t%s \t%s\n", mark, i + kExtendedFormatBase,
                                            -bits, family, PixelFormatName(i))
                                 : LogPrint(MSG_OUT, "               %c %-5d\t %2d\t%s \t%s\n", mark, i + kExtendedFormatBase,
                                            bits, family, PixelFormatName(i));
        if (!ok) return false;
    }
    for (const char* line : kLegend)
        if (!LogPrint(MSG_OUT, "%s", line)) return false;
    return true;
}

}  // namespace display
