// PANEL on the simulated board through the real program: the picture it
// composes from what it reads back is, byte for byte, the PNG file the
// board's own panel thread writes (VORN_PANEL) for the same commands; PANEL
// COMPARE passes on it, counts and boxes the pixels that changed, honours
// its tolerance, refuses pictures it cannot read and fails a script.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "panel/PanelRun.h"
#include "panel/PngProbe.h"
#include "support/PanelSequences.h"
#include "support/PtySession.h"

namespace {

using paneltest::PanelOptions;
using paneltest::PngPixel;
using paneltest::ReadAll;
using vorntest::RunPiped;
using vorntest::TempDir;

TEST(PanelSaveSession, TheSavedPictureIsTheBoardsOwn) {
    for (const vorntest::PanelSequence& c : vorntest::kPanelSequences) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string board = dir.path() + "/board.png", host = dir.path() + "/host.png";
        // The commands are joined directly to "panel save", so each sequence must end with a
        // newline. Only q follows the save, so nothing changes the panel between the two pictures.
        auto run = RunPiped(PanelOptions(dir, board), std::string("init\n") + c.commands + "panel save host.png\nq\n");
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find("Panel 320 x 240 saved to 'host.png'."), std::string::npos) << run.output;
        const std::string saved = ReadAll(host);
        // Equality alone would also hold for two files cut short in the same way.
        EXPECT_TRUE(paneltest::IsWholePng(saved));
        // Compared inside EXPECT_TRUE so that a mismatch doesn't dump two binary files into the
        // log.
        EXPECT_TRUE(saved == ReadAll(board)) << "PANEL SAVE and the board's panel differ";
    }
}

// The bars: eight bars of 40 pixels, white first. Pixel (5, 2) is at 78Fh.
TEST(PanelSaveSession, CompareCountsTheChangedPixelsAndHonoursTheTolerance) {
    // The inner block closes the stream, so the bytes are on disk before the program reads
    // broken.png.
    TempDir dir;
    {
        std::ofstream broken(dir.path() + "/broken.png", std::ios::binary);
        broken << "this is no picture";
    }
    // golden.png is saved before any change, and the width goes back to 320 before the first
    // compare. Bytes are stored blue, green, red: "w8 0 fd" lowers the blue of (0, 0) from FFh to
    // FDh, a difference of 2, and the write at 78Fh ((2 * 320 + 5) * 3) turns (5, 2) black, a
    // difference of 255. So tolerance 0 counts two pixels, 2 counts one, as a difference must
    // exceed the tolerance, and 255 counts none.
    const std::string script =
        "init\nshow pat=bars\npanel save golden.png\n"
        "set hdp 80t\npanel save narrow.png\nset hdp 320t\n"
        "$n = panel compare golden.png\nprint $n\n"
        "w8 0 fd\nw8 78f 0 0 0\n"
        "panel compare golden.png diff=diff.png\n"
        "panel compare golden.png tol=2\n"
        "panel compare golden.png TOL:255\n"
        "panel compare narrow.png\n"
        "panel compare missing.png\n"
        "panel compare broken.png\n"
        "panel compare golden.png tol=256\n"
        "q\n";
    auto run = RunPiped(PanelOptions(dir, ""), script);
    // Failed compares in piped input leave the exit status at 0, unlike those in a script given as
    // an argument.
    ASSERT_EQ(run.status, 0) << run.output;
    const char* expected[] = {
        "Panel 320 x 240 matches 'golden.png' (largest difference 0, tolerance 0).",
        "Differences drawn in 'diff.png'.",
        "ERROR: The panel differs from 'golden.png': 2 of 76800 pixels differ by more than 0, by up to 255, "
        "from (0, 0) to (5, 2).",
        "ERROR: The panel differs from 'golden.png': 1 of 76800 pixels differ by more than 2, by up to 255, "
        "from (5, 2) to (5, 2).",
        "Panel 320 x 240 matches 'golden.png' (largest difference 255, tolerance 255).",
        "ERROR: The panel is 320 x 240, 'narrow.png' is 80 x 240.",
        "ERROR: Cannot read 'missing.png': no such file.",
        "ERROR: Cannot read 'broken.png': not a PNG file.",
        "ERROR: 'tol=256' isn't a valid tolerance (0-255).",
    };
    // Each search starts at the previous match, so the messages must come in script order. A
    // missing line leaves the position alone, and the later ones are still checked.
    std::size_t at = 0;
    for (const char* line : expected) {
        const std::size_t found = run.output.find(line, at);
        EXPECT_NE(found, std::string::npos) << line << "\n" << run.output;
        if (found != std::string::npos) at = found;
    }
    const std::string diff = dir.path() + "/diff.png";
    // diff.png comes from the compare at tolerance 0, so even the difference of 2 is drawn in full
    // red.
    EXPECT_EQ(PngPixel(diff, 0, 0), 0xFF0000u);
    EXPECT_EQ(PngPixel(diff, 5, 2), 0xFF0000u);
    EXPECT_EQ(PngPixel(diff, 1, 0), 0xFFFFFFu);  // white, faded: still white
    // Fading goes three quarters of the way to white: 0 becomes 191, BFh.
    EXPECT_EQ(PngPixel(diff, 300, 100), 0xBFBFBFu);  // the black bar, faded
}

TEST(PanelSaveSession, ACheckScriptEndsWithStatusOneWhenThePictureIsWrong) {
    TempDir dir;
    // Bytes 100h to 102h are the green and red of pixel 85 and the blue of pixel 86 in the top
    // row.
    auto made = RunPiped(PanelOptions(dir, ""), "init\nshow pat=bars\npanel save golden.png\n"
                                                "w8 100 0 0 0\npanel save changed.png\nq\n");
    ASSERT_EQ(made.status, 0) << made.output;
    for (const char* golden : {"golden.png", "changed.png"}) {
        SCOPED_TRACE(golden);
        // The temporary stream closes at the end of this statement, so check.txt is complete
        // before the run; the second pass overwrites it.
        std::ofstream(dir.path() + "/check.txt")
            << "init\nshow pat=bars\n$r = panel compare " << golden << "\nprint \"checked\"\n";
        vorntest::SessionOptions options = PanelOptions(dir, "");
        options.args = {"check"};
        auto run = RunPiped(options, "");
        const bool good = std::string(golden) == "golden.png";
        EXPECT_EQ(run.status, good ? 0 : 1) << run.output;
        // A failed compare must also stop the script before its print.
        EXPECT_EQ(run.output.find("checked") != std::string::npos, good) << run.output;
    }
}

TEST(PanelSaveSession, OnTheHelpPageAndWithoutABoard) {
    TempDir dir;
    vorntest::SessionOptions options = PanelOptions(dir, "");
    options.args = {"/nocard"};
    auto run = RunPiped(options, "?\n2\n\x1b" "panel ?\npanel\nq\n");
    const std::string& out = run.output;
    // The text spans two lines, so PANEL must come directly after L on the help page.
    EXPECT_NE(out.find("\n L[1|2][A] index [[red green blue]|[data]] - Programs the Look-Up Tables\n"
                       " PANEL [SAVE|COMPARE file] [..]            - Shows, saves, compares the panel\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("\n PANEL [SAVE file | COMPARE file [TOL=n] [DIFF=file]]\n"), std::string::npos) << out;
    EXPECT_NE(out.find(" Blink and fade: the picture is that of the effect's first frame"), std::string::npos);
    EXPECT_NE(out.find("!!!!! ERROR: This command cannot be invoked with the /nocard switch."), std::string::npos)
        << out;
}

}  // namespace
