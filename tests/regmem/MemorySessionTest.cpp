// D, F, R, S and W through the program on the simulated board.
#include <gtest/gtest.h>

#include <string>

#include "SessionHelpers.h"

namespace {

using regmemtest::OutputOf;
using regmemtest::RunOnSim;

// Feeds scripts of memory commands to the program and compares what each command printed. RunOnSim
// runs a whole script in one session, and OutputOf picks the output of one command by its typed
// line, with an optional index for a line that occurs more than once. Unit sizes, addresses and
// lengths carry over from command to command, so the order of lines in a script is part of the
// test. Writes are checked by reading the memory back with D or R.
TEST(Dump, PartialLineShowsDashesOutsideTheRangeAndContinues) {
    // The three-byte pattern starts at 100h, so 105h holds its third value (5 mod 3 = 2): 43h,
    // then 41h and 42h.
    auto run = RunOnSim("f8 100 l10 41 42 43\nd 105 l3\nd\nd 100 l10\nd .\nd ..\n");
    const std::string& out = run.output;
    EXPECT_EQ(OutputOf(out, "d 105 l3"),
              "00000100:  -- -- -- -- -- 43 41 42  -- -- -- -- -- -- -- --  '-----CAB--------'\n\n");
    // A plain D continues at 108h with the same length.
    EXPECT_EQ(OutputOf(out, "d"),
              "00000100:  -- -- -- -- -- -- -- --  43 41 42 -- -- -- -- --  '--------CAB-----'\n\n");
    EXPECT_EQ(OutputOf(out, "d ."), OutputOf(out, "d 100 l10"));  // repeats 100h
    // The repeated dump left the next address at 110h again, and two lengths of 10h back from
    // there is F0h.
    EXPECT_EQ(OutputOf(out, "d .."),
              "000000F0:  00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00  '................'\n\n");
}

TEST(Dump, WiderUnitsOverlappingTheRangeEdgesAreShown) {
    auto run = RunOnSim("w8 100 11 22 33 44 55 66\nd16 101 l2\nd\nd32 0 l1\n");
    const std::string& out = run.output;
    // L2 is two 16-bit units, thus bytes 101h to 104h. Units are shown on even addresses, so three
    // of them touch the range and are printed whole, including the bytes at 100h and 105h.
    EXPECT_EQ(OutputOf(out, "d16 101 l2"),
              "00000100:  2211 4433 6655 ----  ---- ---- ---- ----  '.\"3DUf----------'\n\n");
    // The unit size stays for the next D; it continues at 105h.
    EXPECT_EQ(OutputOf(out, "d"),
              "00000100:  ---- ---- 6655 0000  0000 ---- ---- ----  '----Uf....------'\n\n");
    EXPECT_EQ(OutputOf(out, "d32 0 l1"),
              "00000000:  00000000 --------  -------- --------  '....------------'\n\n");
}

TEST(Dump, ArgumentErrorsNameTheArgument) {
    auto run = RunOnSim("d 100 ff\nd zz\nd 100 lzz\n");
    const std::string& out = run.output;
    // FFh is a readable number but lies below the start, so it cannot be an end address.
    EXPECT_EQ(OutputOf(out, "d 100 ff"), "ERROR: 'ff' isn't a valid end address or length.\n\n");
    EXPECT_EQ(OutputOf(out, "d zz"), "ERROR: 'zz' isn't a valid start address.\n\n");
    EXPECT_EQ(OutputOf(out, "d 100 lzz"), "ERROR: 'lzz' isn't a valid end address or length.\n\n");
}

TEST(Dump, SuffixOutside8_16_32IsNoCommand) {
    auto run = RunOnSim("d12\nd64\n");
    // A refused suffix makes the whole word unknown, so the answer is the general message for
    // invalid commands and not an argument error of D.
    EXPECT_NE(OutputOf(run.output, "d12").find("'d12.txt' is not a valid command"), std::string::npos) << run.output;
    EXPECT_NE(OutputOf(run.output, "d64").find("'d64.txt' is not a valid command"), std::string::npos);
}

TEST(Dump, EscAtThePagePauseStopsAndKeepsTheCurrentAddress) {
    // The pause comes after four lines, 200h to 230h. ESC takes effect without Enter, so "h 0" can
    // follow it directly; it turns the pause off, and the last D runs through without waiting for
    // a key.
    auto run = RunOnSim("h 4\nd 200 l100\n\x1bh 0\nd\n");
    const std::string stopped = OutputOf(run.output, "d 200 l100");
    EXPECT_NE(stopped.find("00000230:  "), std::string::npos) << run.output;
    EXPECT_EQ(stopped.find("00000240:  "), std::string::npos) << run.output;
    // The plain D starts where the last complete dump left off: 0, 100h bytes.
    const std::string next = OutputOf(run.output, "d");
    EXPECT_EQ(next.substr(0, 11), "00000000:  ") << next;
    EXPECT_NE(next.find("000000F0:  "), std::string::npos);
    EXPECT_EQ(next.find("00000100:  "), std::string::npos);
}

TEST(Fill, RepeatsThePatternInUnitsOfTheRememberedSize) {
    // D and F remember their unit sizes separately: after "f32" the plain D still shows bytes,
    // lowest first. The pattern is cut where the range ends, so 1 2 over three units gives 1, 2,
    // 1.
    auto run = RunOnSim("f8 0 l4 \"AB\"\nd8 0 l8\nf 20 l4 1\nd 20 l8\nf32 40 4b 1 2\nd 40 l10\n");
    const std::string& out = run.output;
    EXPECT_EQ(OutputOf(out, "f8 0 l4 \"AB\""), "\n");  // nothing printed
    EXPECT_EQ(OutputOf(out, "d8 0 l8"),
              "00000000:  41 42 41 42 00 00 00 00  -- -- -- -- -- -- -- --  'ABAB....--------'\n\n");
    // F keeps 8-bit after F8; 0001h written as bytes 01 at 20h..23h.
    EXPECT_EQ(OutputOf(out, "d 20 l8"),
              "00000020:  01 01 01 01 00 00 00 00  -- -- -- -- -- -- -- --  '........--------'\n\n");
    // End address 4Bh: 40h..4Bh is three 32-bit units.
    EXPECT_EQ(OutputOf(out, "d 40 l10"),
              "00000040:  01 00 00 00 02 00 00 00  01 00 00 00 00 00 00 00  '................'\n\n");
}

TEST(Fill, StartsWith16BitUnits) {
    // L4 covers eight bytes here because F begins with 16-bit units, while D begins with bytes.
    auto run = RunOnSim("f 0 l4 1\nd 0 l8\n");
    EXPECT_EQ(OutputOf(run.output, "d 0 l8"),
              "00000000:  01 00 01 00 01 00 01 00  -- -- -- -- -- -- -- --  '........--------'\n\n");
}

TEST(Fill, BadInputWritesNothing) {
    // The good values in front of a bad one must not reach memory either, so the list has to be
    // read to its end before the first write. The closing dump proves it for all four lines.
    auto run = RunOnSim("f8 0 l4\nf8 0 l4 1 2 \"abc\"x 3\nf8 zz l4 1\nf8 0 l4 1 qq\nd 0 l4\n");
    const std::string& out = run.output;
    EXPECT_EQ(OutputOf(out, "f8 0 l4"), "ERROR: Not enough parameters.\n\n");
    EXPECT_EQ(OutputOf(out, "f8 0 l4 1 2 \"abc\"x 3"), "ERROR: '\"abc\"x' isn't a valid data parameter.\n\n");
    EXPECT_EQ(OutputOf(out, "f8 zz l4 1"), "ERROR: 'zz' isn't a valid start address.\n\n");
    EXPECT_EQ(OutputOf(out, "f8 0 l4 1 qq"), "ERROR: 'qq' isn't a valid data parameter.\n\n");
    EXPECT_EQ(OutputOf(out, "d 0 l4"),
              "00000000:  00 00 00 00 -- -- -- --  -- -- -- -- -- -- -- --  '....------------'\n\n");
}

TEST(Search, CountsEveryMatchingStartPosition) {
    auto run = RunOnSim(
        "f8 0 l10 12 34\n"
        "s 0 l10 12 34\n"
        "s 0 l8 34 12 34\n"
        "s 0 l10 34 0\n"
        "s 0 l10 56\n"
        "s16 0 l10 3412\n"
        "s8 0 l10 112\n");  // wider than the unit: never matches
    const std::string& out = run.output;
    // The fill leaves 12h on even and 34h on odd addresses, hence one match for every second byte
    // of the 16.
    EXPECT_EQ(OutputOf(out, "s 0 l10 12 34"),
              "Found: 00000000\nFound: 00000002\nFound: 00000004\nFound: 00000006\nFound: 00000008\n"
              "Found: 0000000A\nFound: 0000000C\nFound: 0000000E\n8 matches found.\n\n");
    // Units past the end are read when a match starts inside the range.
    EXPECT_EQ(OutputOf(out, "s 0 l8 34 12 34"),
              "Found: 00000001\nFound: 00000003\nFound: 00000005\nFound: 00000007\n4 matches found.\n\n");
    // Just one 34h has a 0 behind it: the one at 0Fh, followed by the unfilled byte at 10h.
    EXPECT_EQ(OutputOf(out, "s 0 l10 34 0"), "Found: 0000000F\n1 match found.\n\n");
    EXPECT_EQ(OutputOf(out, "s 0 l10 56"), "0 matches found.\n\n");
    EXPECT_EQ(OutputOf(out, "s16 0 l10 3412").substr(0, 16), "Found: 00000000\n");
    // L10 now means 16 units, 20h bytes, but only the first 10h were filled, which leaves eight
    // matches. 3412h is the byte pair 12 34 with the low byte first.
    EXPECT_NE(OutputOf(out, "s16 0 l10 3412").find("8 matches found.\n"), std::string::npos);
    EXPECT_EQ(OutputOf(out, "s8 0 l10 112"), "0 matches found.\n\n");
}

TEST(Write, EchoesTheValuesAsTypedAndRemembersTheRange) {
    auto run = RunOnSim("w 100 1ff\nw 100 1 2\nw . 3\nr 100 101\nw16 200 \"AB\"\nr16 200\nw 100 \"abc\"x\nr8 100\n");
    const std::string& out = run.output;
    // The echo pads to the width of the unit but does not cut, so 1FF keeps three digits where 1
    // becomes 01.
    EXPECT_EQ(OutputOf(out, "w 100 1ff"), "00000100:  1FF  '.'\n\n");
    EXPECT_EQ(OutputOf(out, "w 100 1 2"), "00000100:  01  '.'\n00000101:  02  '.'\n\n");
    // W remembers the first address it wrote, not the one after the last: "." is 100h although the
    // line before ended at 101h.
    EXPECT_EQ(OutputOf(out, "w . 3"), "00000100:  03  '.'\n\n");
    // R takes a list of single addresses, not a range with an end.
    EXPECT_EQ(OutputOf(out, "r 100 101"), "00000100:  03  '.'\n00000101:  02  '.'\n\n");
    // Each character fills a unit of its own, so 'B' lands at 202h and not at 201h.
    EXPECT_EQ(OutputOf(out, "w16 200 \"AB\""), "00000200:  0041  'A.'\n00000202:  0042  'B.'\n\n");
    EXPECT_EQ(OutputOf(out, "r16 200"), "00000200:  0041  'A.'\n\n");
    EXPECT_EQ(OutputOf(out, "w 100 \"abc\"x"), "ERROR: '\"abc\"x' isn't a valid data parameter.\n\n");
    EXPECT_EQ(OutputOf(out, "r8 100"), "00000100:  03  '.'\n\n");  // the bad W wrote nothing
}

TEST(Write, ModifyModeWritesTypedDigitsAndMovesBothWays) {
    // Keys: 1 2 Enter (write 12h, next), blank (no change, next, not echoed), '-', '-', 'q'.
    auto run = RunOnSim("w8 300 aa bb cc\nw 300\n12\n --q\nr 300 301\nw 300\n-.\n");
    const std::string& out = run.output;
    // Without data W asks location by location. Going back reads the memory again, which is why
    // 300h now shows the 12 typed before.
    EXPECT_EQ(OutputOf(out, "w 300"),
              "00000300:  AA  '.'>12\n"
              "00000301:  BB  '.'>\n"
              "00000302:  CC  '.'>-\n"
              "00000301:  BB  '.'>-\n"
              "00000300:  12  '.'>q\n\n");
    // Only the typed digits changed anything; stepping over 301h with a blank and with '-' left
    // BBh in place.
    EXPECT_EQ(OutputOf(out, "r 300 301"), "00000300:  12  '.'\n00000301:  BB  '.'\n\n");
    // '-' on the first location shows StartAddr - unit.
    EXPECT_EQ(OutputOf(out, "w 300", 1), "00000300:  12  '.'>-\n000002FF:  00  '.'>.\n\n");
}

TEST(Write, ModifyModeEndsWhenInputEnds) {
    vorntest::SessionOptions options;
    options.env["VORN_ADAPTER"] = "sim";
    // The input stops behind the digit, with no Enter and no key to leave the mode, so the end of
    // input itself must end the prompt rather than leave it waiting.
    auto run = vorntest::RunPiped(options, "w 400\n5", 20000);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("00000400:  00  '.'>5\n"), std::string::npos) << run.output;
}

TEST(Read, RemembersTheFirstAddress) {
    auto run = RunOnSim("w32 500 44434241\nr32 500 504\nr\nr .\nr8 zz\n");
    const std::string& out = run.output;
    EXPECT_EQ(OutputOf(out, "r32 500 504"), "00000500:  44434241  'ABCD'\n00000504:  00000000  '....'\n\n");
    // After two addresses only the first is remembered, together with the 32-bit unit, so both
    // short forms read 500h once.
    EXPECT_EQ(OutputOf(out, "r"), "00000500:  44434241  'ABCD'\n\n");
    EXPECT_EQ(OutputOf(out, "r ."), "00000500:  44434241  'ABCD'\n\n");
    EXPECT_EQ(OutputOf(out, "r8 zz"), "ERROR: 'zz' isn't a valid address.\n\n");
}

TEST(Help, PagesNameTheCommandAsTyped) {
    auto run = RunOnSim("f16 ?\nr ?\n");
    const std::string f = OutputOf(run.output, "f16 ?");
    // The page lists the forms for every width, whichever suffix was typed in front of the
    // question mark.
    const std::string head = "\n f   StartAddr EndAddr|Len Data1 [Data2 Data3 Data4 ...]\n"
                             " f8  StartAddr EndAddr|Len Data1 [Data2 Data3 Data4 ...]\n";
    EXPECT_EQ(f.substr(0, head.size()), head);
    EXPECT_NE(f.find(" f32 StartAddr EndAddr|Len Data1 [Data2 Data3 Data4 ...]\n\n Fills window with"), std::string::npos);
    EXPECT_NE(OutputOf(run.output, "r ?").find(" Addr#   - The address to read data from. Multiple addresses can be given.\n"),
              std::string::npos);
}

}  // namespace
