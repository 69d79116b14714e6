// The HCL seen through the real program: the assertion prompt answered at the
// terminal and from a pipe, the bridge lock held by another program, and the
// first acquisition made by RESET after /nocard.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include <string>

#include "hcl/Timing.h"
#include "platform/BridgeLock.h"
#include "support/PtySession.h"
#include "support/SessionText.h"

namespace {

using vorntest::OnSim;
using vorntest::PtySession;
using vorntest::RunPiped;
using vorntest::SessionOptions;


// reg16[21] reads a 16-bit register at an odd index: the HCL asks whether to abort.
const char* kOddRead = "calc reg16[21]";
const char* kOddAssert = "ASSERT - seReadReg16() Index must be even.";

TEST(HclPrompt, AnsweredAtTheTerminal) {
    PtySession vorn;
    ASSERT_TRUE(vorn.Start(OnSim()));
    ASSERT_TRUE(vorn.Expect("CSCL HW revision 2"));
    ASSERT_TRUE(vorn.Expect("="));
    vorn.Type(std::string(kOddRead) + "\r");
    ASSERT_TRUE(vorn.Expect(kOddAssert)) << vorn.Output();
    ASSERT_TRUE(vorn.Expect("Abort [Y]: ")) << vorn.Output();
    vorn.Type("x");  // no answer: the bell rings again
    vorn.Type("n");  // carry on: the read goes ahead at the odd address
    EXPECT_TRUE(vorn.Expect("0h (0t)")) << vorn.Output();
    ASSERT_TRUE(vorn.Expect("="));
    vorn.Type(std::string(kOddRead) + "\r");
    ASSERT_TRUE(vorn.Expect("Abort [Y]: ")) << vorn.Output();
    vorn.Type("\r");  // Enter takes the default: abort
    EXPECT_EQ(vorn.WaitExit(), 99) << vorn.Output();
}

TEST(HclPrompt, AnsweredFromAPipe) {
    struct Case {
        const char* what;
        std::string input;
        int status;
    };
    const Case cases[] = {
        {"y aborts", std::string(kOddRead) + "\ny", 99},
        {"input ended: the default answer", std::string(kOddRead) + "\n", 99},
        {"n carries on", std::string(kOddRead) + "\nnq\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto run = RunPiped(OnSim(), c.input);
        EXPECT_EQ(run.status, c.status) << run.output;
        EXPECT_NE(run.output.find(std::string(kOddAssert) + "\nAbort [Y]: "), std::string::npos) << run.output;
    }
}

// Another program on the same board number holds the bridge lock: VORN waits
// for it before its first packet, and goes on once it is released.
TEST(BridgeLockSession, VornWaitsForAnotherProgramOnTheSameBoard) {
    // A folder of its own: the lock is named after the board digit alone.
    vorntest::TempDir lockDir;
    std::string board = "5";
    const char* savedTmp = std::getenv("TMPDIR");
    const std::string savedTmpValue = savedTmp ? savedTmp : "";
    setenv("TMPDIR", lockDir.path().c_str(), 1);
    platform::NamedLock other;
    const bool opened = other.Open(hcl::BridgeLockName(board.c_str()));
    if (savedTmp) setenv("TMPDIR", savedTmpValue.c_str(), 1);
    else unsetenv("TMPDIR");
    ASSERT_TRUE(opened);
    ASSERT_TRUE(other.Lock());

    SessionOptions options = OnSim();
    options.env["KQ9BOARD"] = board;
    // Where this test took the lock, not the session's own temporary folder.
    options.env["TMPDIR"] = std::filesystem::path(other.path()).parent_path().string();
    PtySession vorn;
    ASSERT_TRUE(vorn.Start(options));
    ASSERT_TRUE(vorn.Expect("Bus Type")) << vorn.Output();
    vorn.Settle(400);
    EXPECT_EQ(vorn.Pending().find("CSCL:MGE"), std::string::npos) << "no packet while the lock is held elsewhere";

    other.Unlock();
    EXPECT_TRUE(vorn.Expect("CSCL HW revision 2")) << vorn.Output();
    ASSERT_TRUE(vorn.Expect("="));
    vorn.Type("q\r");
    EXPECT_EQ(vorn.WaitExit(), 0);
    std::string path = other.path();
    other.Close();
    unlink(path.c_str());
}

TEST(Acquire, ResetAcquiresAfterNoCard) {
    SessionOptions options = OnSim();
    options.args = {"/nocard"};
    auto run = RunPiped(options, "reset\nq\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find(" Resetting the Transport layer...\nNOTE: VORN_ADAPTER=sim"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("\nCSCL:MGE 0 Regs: 0x40 0x55 0x55 0xdf 0x00 0x00\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("CSCL HW revision 2\n done. Current board number is 0\n"), std::string::npos)
        << run.output;
}

}  // namespace
