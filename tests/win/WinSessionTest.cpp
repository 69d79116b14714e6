// WIN through the real program on the simulated board: which registers each
// option writes and in which order, the value checks that write nothing,
// the layer choice, the window table, WIN V and the help page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/LoggedSession.h"

namespace {

using simtest::ExpectOutputsWithoutWrites;
using simtest::Has;
using simtest::LoggedRun;
using simtest::OutputOf;
using Writes = std::vector<std::string>;

// Several rows sit just past a value that the verbose test below gets accepted: FR=128 against
// 127, FT=7 against 6, AL=65 against 64, F=7 against 6. Moving a limit therefore means changing
// both tests.
TEST(Win, ValueErrorsNameTheArgumentAndWriteNothing) {
    // Each row pairs a command line with its exact output. The message repeats the argument as
    // typed, so the case and text of both strings must be changed together.
    ExpectOutputsWithoutWrites({
        {"WIN F=3", "ERROR: 'F=3' isn't a color format.\n\n"},
        {"WIN F=7", "ERROR: 'F=7' isn't a color format.\n\n"},
        {"WIN F=", "ERROR: 'F=' isn't a color format.\n\n"},
        {"WIN R=45", "ERROR: 'R=45' isn't a valid rotation.\n\n"},
        {"WIN R=360", "ERROR: 'R=360' isn't a valid rotation.\n\n"},
        {"WIN SA=xyz", "ERROR: 'SA=xyz' isn't a valid address.\n\n"},
        {"WIN SA=80000", "ERROR: 'SA=80000' isn't a valid address.\n\n"},
        {"WIN TR=maybe", "ERROR: 'TR=maybe' isn't valid.\n\n"},
        {"WIN PIP W=1024", "ERROR: 'W=1024' isn't a valid width.\n\n"},
        {"WIN PIP H=-1", "ERROR: 'H=-1' isn't a valid height.\n\n"},
        {"WIN X=2000", "ERROR: 'X=2000' isn't a valid start position.\n\n"},
        {"WIN Y=1o1", "ERROR: 'Y=1o1' isn't a valid start position.\n\n"},
        {"WIN FR=128", "ERROR: 'FR=128' isn't a valid blink/fade period.\n\n"},
        {"WIN FT=7", "ERROR: 'FT=7' isn't a valid blink/fade effect.\n\n"},
        {"WIN AL=65", "ERROR: 'AL=65' isn't a valid alpha.\n\n"},
        {"WIN TC=1000000", "ERROR: 'TC=1000000' isn't a valid color.\n\n"},
        // A value error ends the command at once, before the unknown word is reported...
        {"WIN SA=100 FOO F=3", "ERROR: 'F=3' isn't a color format.\n\n"},
        // ...and an unknown word keeps every valid option from being written.
        {"WIN FOO SA=0", "ERROR: Invalid/missing argument.\n\n"},
        {"WIN F=1 SA", "ERROR: Invalid/missing argument.\n\n"},
    });
}

TEST(Win, EveryOptionIsWrittenInTheFixedOrder) {
    // Options typed in another order, mixed case, ":" and "=", a radix letter.
    LoggedRun run({"win y=7 X:6 al=4 FR=3 ft=2 h=5 tr=ON w=100 Sa=1234 r=90 f:1 tc=ff8000 pip", "win"});
    // A successful WIN prints only a blank line. The lookup key repeats the typed command, so edit
    // the two together.
    EXPECT_EQ(OutputOf(run.output(), "win y=7 X:6 al=4 FR=3 ft=2 h=5 tr=ON w=100 Sa=1234 r=90 f:1 tc=ff8000 pip"),
              "\n");
    // Options that share a register are merged into it one at a time, so the list shows
    // intermediate values. REG[50h] becomes 01 for F=1, then 09 once R=90 adds 1 << 3. REG[60h]
    // becomes 02 for FT=2, then 602 once FR=3 adds 3 << 9. W=100 is decimal and is logged as 64h,
    // while SA and TC are read as hex.
    EXPECT_EQ(run.Writes(0), (Writes{
                                 "x16 0068 FF",    // keyr
                                 "x16 0066 8000",  // keyg
                                 "x16 0066 8000",  // keyb
                                 "x16 0050 01",    // pipformat
                                 "x16 0050 09",    // piprot
                                 "x16 0052 34",    // pipsaddr, byte by byte
                                 "x16 0052 1234",
                                 "x16 0054 00",
                                 "x16 0064 01",   // trans
                                 "x16 0056 64",   // pipwidth
                                 "x16 0058 05",   // pipheight
                                 "x16 0060 02",   // blinkeffect
                                 "x16 0060 602",  // blinkperiod
                                 "x16 0062 04",   // alpha
                                 "x16 005A 06",   // pipx
                                 "x16 005C 07",   // pipy
                             }));
    // Plain WIN reads the settings back. Sizes, positions and periods print in decimal, the
    // address and key colour in hex. The Main row stops after the rotation because the other
    // columns belong to the PIP window.
    EXPECT_EQ(OutputOf(run.output(), "win"),
              "       SAddr    W    H  F Rot XPos YPos  FR FT  AL TR TColor\n"
              " Main 000000h    0    1 0   0 \n"
              "  PIP 001234h  100    5 1  90    6    7   3  2   4  Y FF8000 \n"
              "\n"
              "\tSADDR    = Start Address\n"
              "\tW,H      = Window Width & Height\n"
              "\tF        = Color Format\n"
              "\tRot      = Rotation\n"
              "\tXPos,YPos= Output Window X & Y Start Position\n"
              "\tFR       = Blink/Fade Period\n"
              "\tFT       = Blink/Fade Effect\n"
              "\tAL       = Alpha Blending Ratio\n"
              "\tTR       = Transparency Enable\n"
              "\tTColor   = Transparency Key Color\n"
              "\tNote: The values displayed are the current register settings.\n"
              "\n");
}

TEST(Win, TheLastLayerNamedWinsAndSizesAreForPipOnly) {
    LoggedRun run({"win w=100", "win pip w=100", "win main pip h=20", "win pip main h=30 w=40", "win main f=5 r=270",
                   "win pip sa=0"});
    EXPECT_EQ(OutputOf(run.output(), "win w=100"), "\n");  // accepted, nothing to write for the main layer
    EXPECT_EQ(run.Writes(0), Writes{});
    // The index is the position of the command in the run, counted from 0. Decimal 100 is 64h.
    EXPECT_EQ(run.Writes(1), Writes{"x16 0056 64"});
    EXPECT_EQ(run.Writes(2), Writes{"x16 0058 14"});
    // MAIN comes last here, so H and W are dropped just as in the first command.
    EXPECT_EQ(run.Writes(3), Writes{});
    // The main layer keeps format and rotation together in REG[40h]: 5 first, then 5 + (3 << 3) =
    // 1Dh for 270 degrees.
    EXPECT_EQ(run.Writes(4), (Writes{"x16 0040 05", "x16 0040 1D"}));
    // Address 0 is a real value, not a missing one, so all three byte writes still take place.
    EXPECT_EQ(run.Writes(5), (Writes{"x16 0052 00", "x16 0052 00", "x16 0054 00"}));
}

TEST(Win, KeyColourSplitsIntoItsThreeBytes) {
    LoggedRun run({"win tc=ff8000", "x 68", "x 66", "win tc=00ff"}, "win v\n");
    // Red has REG[68h] to itself, in the low byte.
    EXPECT_EQ(OutputOf(run.output(), "x 68"), "[68] > 00FF  0000-0000-1111-1111b 255t\n\n");
    // Green is the high byte of REG[66h] and blue the low byte: 80h and 00h give 8000h.
    EXPECT_EQ(OutputOf(run.output(), "x 66"), "[66] > 8000  1000-0000-0000-0000b 32768t\n\n");
    // 00ff means 0000FF. Green goes first and must clear the old 80h, taking 8000h to 0; blue then
    // makes it FFh. Merging without clearing would leave 8000h behind.
    EXPECT_EQ(run.Writes(3), (Writes{"x16 0068 00", "x16 0066 00", "x16 0066 FF"}));
}

TEST(Win, VerboseFormPrintsBothWindowsAsCommands) {
    // The PIP address needs more than 16 bits, so the printed 2a000 also depends on the third
    // address byte in REG[54h].
    LoggedRun run({"win pip sa=2a000 w=160 h=120 x=8 y=16 f=6 r=180 fr=127 ft=6 al=64 tr=on tc=123456",
                   "win main sa=abc f=2 r=90", "WIN V extra words"});
    // Words after V are ignored here, although an unknown word in a setting command is an error.
    // The MAIN line carries only the address, format and rotation, and the PIP line ends in a
    // space.
    EXPECT_EQ(OutputOf(run.output(), "WIN V extra words"),
              "win MAIN SA=abc F=2 R=90\n"
              "win PIP SA=2a000 W=160 H=120 F=6 R=180 X=8 Y=16 FR=127 FT=6 AL=64 TR=on TC=123456 \n"
              "\n\n");
    EXPECT_EQ(run.Writes(2), Writes{});
}

TEST(Win, HelpShowsTheCommandWordAndIsFoundByHelpSearch) {
    vorntest::TempDir dir;
    // The hex escape stops before the q, which is not a hex digit, so the last line is an ESC
    // followed by q.
    auto run = vorntest::RunPiped(simtest::Sim(dir), "win ?\n? win\n?\n\x1bq\n");
    const std::string help = OutputOf(run.output, "win ?");
    const std::string top =
        "\n win [MAIN|PIP] [SA=addr] [F=n] [W=n] [H=n] [X=n] [Y=n] [..]\n\n Sets up a window in display memory.\n";
    // Only the opening is compared. If the help were shorter, substr would return what there is
    // and the comparison would fail without throwing.
    EXPECT_EQ(help.substr(0, top.size()), top);
    EXPECT_TRUE(Has(help, "      parameter in the command line that is associated with that register.\n")) << help;
    EXPECT_TRUE(Has(OutputOf(run.output, "? win"), " Sets up a window in display memory.\n"));
    const std::string menu = OutputOf(run.output, "?");
    EXPECT_TRUE(Has(menu, "\n WIN [MAIN|PIP]")) << menu;
    EXPECT_TRUE(Has(menu, "\n XBS REG[8|16|32]")) << menu;
    EXPECT_FALSE(Has(menu, "*WIN")) << menu;
    EXPECT_FALSE(Has(menu, "*XBS")) << menu;
}

}  // namespace
