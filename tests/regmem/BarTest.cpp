// BAR on a stand-in controller that records its raw window accesses.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "regmem/RegisterCommands.h"
#include "support/CaptureOutput.h"
#include "tokens/FakeChip.h"

namespace {

using vorntest::CaptureOutput;
using vorntest::Fake;
using vorntest::FakeController;

// Runs BAR command lines against a fake controller and checks the return value, the printed text
// and the raw accesses that were made. Bar splits a line into words, calls CmdBar and pairs its
// result with the captured output, while the fake logs each access as text in rawCalls. The tests
// clear that log before each line of a table.
struct Result {
    bool ok;
    std::string out;
};

// Runs one command line (words split at blanks) through CmdBar.
Result Bar(const std::string& line) {
    ArgVector argv;
    int argc = 0;
    std::size_t at = 0;
    while (at < line.size()) {
        // The last word has no blank after it, so npos is cut to the line's length. In "bar 0 10"
        // the words end at 3, 5 and 8, and the next start, 9, ends the loop.
        const std::size_t end = std::min(line.find(' ', at), line.size());
        std::snprintf(argv[argc++], kArgWordSize, "%s", line.substr(at, end - at).c_str());
        at = end + 1;
    }
    Value result;
    CaptureOutput capture;
    const bool ok = regmem::CmdBar(argc, argv, result);
    return {ok, capture.Take()};
}

class BarCommand : public ::testing::Test {
protected:
    // The command remembers index and width between calls, so each test starts from a reset state.
    void SetUp() override { regmem::ResetRegisterCommandState(); }
    FakeController controller_;
};

TEST_F(BarCommand, ReadsAndWritesInEveryWidth) {
    Fake().rawValue = 0x1234;
    struct Case {
        const char* line;
        const char* out;
        const char* call;
    };
    // The order matters: "bar 0" relies on the index 10 and the 8 bits left by the bar8 line
    // before it. Giving an index again, as "bar 0 12" does, returns to 16 bits. Data wider than
    // the access is cut, so 177 is written as 77.
    for (Case c : {Case{"bar 0 10", "BAR0 [10] > 1234  0001-0010-0011-0100b 4660t\n", "read 0 10 2"},
                   Case{"bar8 0 10 177", "BAR0 [10] < 77\n", "write 0 10 1 77"},
                   Case{"bar 0", "BAR0 [10] > 34  00110100b  52t\n", "read 0 10 1"},  // index and 8 bits kept
                   Case{"bar 0 12", "BAR0 [12] > 1234  0001-0010-0011-0100b 4660t\n", "read 0 12 2"},
                   Case{"bar32 2 14 89abcdef", "BAR2 [14] < 89ABCDEF\n", "write 2 14 4 89ABCDEF"},
                   Case{"bar32 5 14",
                        "BAR5 [14] > 00001234  0000-0000-0000-0000-0001-0010-0011-0100b 4660t\n", "read 5 14 4"}}) {
        SCOPED_TRACE(c.line);
        Fake().rawCalls.clear();
        Result r = Bar(c.line);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(Fake().rawCalls, std::vector<std::string>{c.call});
    }
}

TEST_F(BarCommand, BadArgumentsTouchNothing) {
    // Window numbers end at 5. In the last line only the data is bad, and even then no access may
    // happen.
    for (const char* line : {"bar", "bar 6", "bar x", "bar 10h", "bar 0 zz", "bar 0 10 zz"}) {
        SCOPED_TRACE(line);
        Fake().rawCalls.clear();
        Result r = Bar(line);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.out, "ERROR: Invalid/missing argument.\n");
        EXPECT_TRUE(Fake().rawCalls.empty());
    }
}

TEST_F(BarCommand, HelpPage) {
    Result r = Bar("bar ?");
    EXPECT_TRUE(r.ok);
    // Only the first 66 characters are compared, which ends within the BAR32 line.
    EXPECT_EQ(r.out.substr(0, 66), std::string("\n BAR8  n [Index [Data]]\n BAR16 n [Index [Data]]\n BAR32 n [Index [Data]]\n\n").substr(0, 66));
    EXPECT_NE(r.out.find(" n       - PCI base address register where n=0..5.\n"), std::string::npos);
    EXPECT_TRUE(Fake().rawCalls.empty());
}

}  // namespace
