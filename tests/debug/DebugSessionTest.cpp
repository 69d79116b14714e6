// /debug:, /break: and DEBUG through the real program on the simulated board.
#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>
#include <string>

#include "support/PtySession.h"

namespace {

using vorntest::PtySession;
using vorntest::RunPiped;
using vorntest::SessionOptions;
using vorntest::TempDir;

// Runs the whole program with debugging switches and checks its exit status, its output and the
// log file it leaves behind. Options points a run at the simulated adapter and at a temporary work
// directory, so relative log names land there and tests do not see each other's files. RunPiped
// feeds all input at once and returns when the program has ended; PtySession drives a terminal
// step by step, for signals and for breakpoint prompts. In both, a newline followed by "=" is
// recognised as the command prompt.
SessionOptions Options(const TempDir& dir, std::vector<std::string> args) {
    SessionOptions options;
    options.args = std::move(args);
    options.env["VORN_ADAPTER"] = "sim";
    options.workDir = dir.path();
    return options;
}

// Tests whether the file can be opened for reading.
bool Exists(const TempDir& dir, const std::string& name) {
    return std::ifstream(dir.path() + "/" + name).good();
}

// The three equal writes must collapse into one line with a count of 2, and the read caused by the
// assignment to $v follows with an apostrophe.
TEST(DebugLogSession, WritesAndReadsAreLoggedAtQuit) {
    TempDir dir;
    auto run = RunPiped(Options(dir, {"/debug:w"}),
                        "set reg[20] 1234\nset reg[20] 1234\nset reg[20] 1234\nset $v reg[20]\nq\n");
    EXPECT_EQ(run.status, 0) << run.output;
    std::string log = dir.Read("debug.log");
    EXPECT_NE(log.find("x16 0020 1234\nLast command repeated 2 more times.\nx16 0020 ' 1234\n"), std::string::npos)
        << log;
}

// The switch and its letters are accepted in upper case while the file name is taken literally.
// The input has no q, so the end of input is what closes the program.
TEST(DebugLogSession, FileNameKeepsItsCaseAndEndedInputAlsoWritesTheLog) {
    TempDir dir;
    auto run = RunPiped(Options(dir, {"/DEBUG:RW:Trace.LOG"}), "set reg[20] 5\n");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(dir.Read("Trace.LOG").find("x16 0020 05\n"), std::string::npos);
    EXPECT_FALSE(Exists(dir, "trace.log"));
    EXPECT_FALSE(Exists(dir, "debug.log"));
}

// A read and a write of 0Ah count together as x2, and register 20, which the board does model, is
// not listed.
TEST(DebugLogSession, TheLogEndsWithTheRegistersTheBoardDoesNotModel) {
    TempDir dir;
    auto run = RunPiped(Options(dir, {"/debug:rw"}), "x16 0a\nx16 0a 5\nx16 20\nq\n");
    EXPECT_EQ(run.status, 0) << run.output;
    const std::string log = dir.Read("debug.log");
    const std::string last = "' Unmodelled registers: 0Ah x2\n";
    // Checked first because the subtraction below would wrap for a shorter log and substr would
    // throw.
    ASSERT_GE(log.size(), last.size()) << log;
    EXPECT_EQ(log.substr(log.size() - last.size()), last) << log;
}

// The command comes from the arguments and the input is empty; the switch is recognised even after
// the command's words.
TEST(DebugLogSession, OneShotCommandWritesTheLog) {
    TempDir dir;
    auto run = RunPiped(Options(dir, {"set", "reg[20]", "77", "/debug:w"}), "");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(dir.Read("debug.log").find("x16 0020 77\n"), std::string::npos);
}

TEST(DebugLogSession, UnknownLetterEndsAtOnceAsBadUsage) {
    TempDir dir;
    SessionOptions options = Options(dir, {"/debug:q"});
    // Keeps the error stream apart, so the test can show that the message goes there and that
    // normal output has neither a prompt nor an error.
    options.separateErrors = true;
    auto run = RunPiped(options, "set reg[20] 5\nq\n");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output.find("\n="), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("ERROR"), std::string::npos) << run.output;
    EXPECT_EQ(run.errors.rfind("ERROR: Invalid switch '/debug:q': ", 0), 0u) << run.errors;
    EXPECT_FALSE(Exists(dir, "debug.log"));
}

// The run itself goes well up to q, so status 1 comes from the log alone.
TEST(DebugLogSession, UnwritableLogFileIsReported) {
    TempDir dir;
    auto run = RunPiped(Options(dir, {"/debug:w:nodir/x.log"}), "set reg[20] 5\nq\n");
    EXPECT_EQ(run.status, 1) << "the log that was asked for is lost";
    EXPECT_NE(run.output.find("Error opening debug logfile 'nodir/x.log': No such file or directory\n"),
              std::string::npos)
        << run.output;
}

// Ctrl-C, SIGTERM and SIGHUP end VORN by that signal, after the log is written;
// also while a command is busy.
TEST(DebugLogSession, WrittenWhenASignalEndsVorn) {
    struct Case {
        int sig;
        const char* busy;  // typed before the signal, or nothing
    } cases[] = {{SIGINT, nullptr}, {SIGTERM, nullptr}, {SIGHUP, nullptr}, {SIGTERM, "while 1 do x 22 2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sig) + (c.busy ? " busy" : " at the prompt"));
        TempDir dir;
        PtySession session;
        ASSERT_TRUE(session.Start(Options(dir, {"/debug:w"})));
        // Waiting for the prompt ensures that the program is ready before anything is typed or
        // signalled.
        ASSERT_TRUE(session.Expect("\n="));
        session.Type("x 20 1234\r");
        ASSERT_TRUE(session.Expect("\n=")) << session.Output();
        if (c.busy) {
            session.Type(std::string(c.busy) + "\r");
            // The echo of the loop's write proves that the command is running, so the signal
            // arrives in the middle of it.
            ASSERT_TRUE(session.Expect("[22] < 0002")) << session.Output();  // the loop runs
        }
        // Ctrl-C is typed as a character so that the terminal turns it into SIGINT; the other
        // signals are sent to the process directly.
        if (c.sig == SIGINT)
            session.Type("\x03");  // Ctrl-C at the terminal
        else
            session.Signal(c.sig);
        // A death by signal is reported as 128 plus its number: 130 for SIGINT, 143 for SIGTERM
        // and 129 for SIGHUP.
        EXPECT_EQ(session.WaitExit(), 128 + c.sig) << session.Output();
        const std::string log = dir.Read("debug.log");
        EXPECT_EQ(log.rfind("x16 0020 1234\n", 0), 0u) << log;
        if (c.busy) {
            // The count is left out of the match, since the number of passes before the signal
            // varies.
            EXPECT_NE(log.find("x16 0022 02\nLast command repeated"), std::string::npos) << log.substr(0, 200);
        }
    }
}

// A 16-bit access to the odd register 21 ends the program with status 99. The write before it was
// recorded, yet no log file appears on this path.
TEST(DebugLogSession, NoneAfterTheHclAbort) {
    TempDir dir;
    auto run = RunPiped(Options(dir, {"/debug:w"}), "x 20 1234\ncalc reg16[21]\ny");
    EXPECT_EQ(run.status, 99) << run.output;
    EXPECT_FALSE(Exists(dir, "debug.log"));
}

// The number in parentheses belongs to the message; the exit status is 2 for each of them. The
// mask case asks for bit 9 of an 8-bit register, whose bits end at 7, and the format case lacks
// the colon between access type and register.
TEST(BreakSession, BadListsEndWithTheErrorAndCode) {
    struct Case {
        const char* list;
        const char* message;
    } cases[] = {
        {"/break:ar:reg16[21]", "\n\nERROR: Breakpoint: Register alignment error (9)"},
        {"/break:xw:reg[20]", "\n\nERROR: Breakpoint: Timing not recognized (11)"},
        {"/break:bw:reg[20", "\n\nERROR: Breakpoint: Register closing brace not found (13)"},
        {"/break:bwreg[20]", "\n\nERROR: Breakpoint: Register format not recognized (12)"},
        {"/break:bw:reg8[20-b9]", "\n\nERROR: Breakpoint: Mask out of bounds (10)"},
        {"/break:bw:reg[20]=1", "\n\nERROR: Breakpoint: Error parsing match value (14)"},
        {"/break:bq:reg[20]", "\n\nERROR: Breakpoint: Error parsing access type (16)"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        SessionOptions options = Options(dir, {c.list});
        options.separateErrors = true;
        auto run = RunPiped(options, "q\n");
        EXPECT_EQ(run.status, 2) << c.list;
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << c.list << "\n" << run.errors;
        EXPECT_EQ(run.output.find("\n="), std::string::npos) << c.list;  // no prompt
    }
}

TEST(BreakSession, StopsBeforeTheWriteAndStepsOn) {
    TempDir dir;
    PtySession session;
    ASSERT_TRUE(session.Start(Options(dir, {"/break:bw:reg16[20]"})));
    ASSERT_TRUE(session.Expect("\n="));
    session.Type("set reg[20] 1234\r");
    ASSERT_TRUE(session.Expect("Current Register: 0020\r\nBefore write break: Reg: 0020 Mask: FFFF\r\nCommand: "))
        << session.Output();
    // The break prompt takes single keys, so s and r are sent without Enter.
    session.Type("s");
    // Step mode: the same write stops again after the access, without a slot.
    ASSERT_TRUE(session.Expect("s\r\n\r\n\r\nCurrent Register: 0020\r\nCommand: ")) << session.Output();
    session.Type("r");
    ASSERT_TRUE(session.Expect("REG[20h] <- 1234h (4660t)")) << session.Output();
    ASSERT_TRUE(session.Expect("\n="));
    // Register 22 has no breakpoint, and r has left step mode, so this write must pass. Its result
    // is awaited first, so that a wrong stop would already be in the output when the test looks
    // for one.
    session.Type("set reg[22] 1\r");
    ASSERT_TRUE(session.Expect("REG[22h] <- 0001h")) << session.Output();
    EXPECT_EQ(session.Output().find("Current Register: 0022"), std::string::npos);
    session.Type("q\r");
    EXPECT_EQ(session.WaitExit(), 0);
}

// The input ends right after the command, so nothing is left to answer the break prompt. It then
// acts as if r had been typed, and the write still takes place.
TEST(BreakSession, PromptOnEndedInputRunsOn) {
    TempDir dir;
    auto run = RunPiped(Options(dir, {"/break:bw:reg[20]"}), "set reg[20] 9");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Before write break: Reg: 0020 Mask: FFFF\nCommand: r\n"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("REG[20h] <- 0009h"), std::string::npos) << run.output;
}

TEST(DebugCommandSession, TogglesTheWriteEcho) {
    TempDir dir;
    auto run = RunPiped(Options(dir, {}), "debug\nset reg[20] 5\ndebug\nset reg[20] 6\ndebug ?\nq\n");
    EXPECT_EQ(run.status, 0);
    const std::string& out = run.output;
    std::size_t on = out.find("HCL debugging is ENABLED!\n");
    std::size_t echo = out.find("   TEST [0020] W:0005\n");
    std::size_t off = out.find("HCL debugging is DISABLED!\n");
    // A failed find returns the largest possible position, which would satisfy the order checks
    // below, so each position is verified before they are compared.
    ASSERT_NE(on, std::string::npos) << out;
    ASSERT_NE(echo, std::string::npos) << out;
    ASSERT_NE(off, std::string::npos) << out;
    EXPECT_LT(on, echo);
    EXPECT_LT(echo, off);
    // The second write comes after the switch is turned off again and must leave no echo.
    EXPECT_EQ(out.find("W:0006"), std::string::npos) << out;
    EXPECT_NE(out.find("\n Toggle HCL debugging flag.\n This command toggles the state of HCL debugging.  When "
                       "enabled,\n the HCL will display all register writes, except for LUT and I2C\n programming.  "
                       "Register reads are NOT displayed.\n"),
              std::string::npos)
        << out;
    // The help page leaves the flag as it was.
    EXPECT_EQ(out.find("HCL debugging is", off + 1), std::string::npos);
}

}  // namespace
