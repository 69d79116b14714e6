// VORN run from shell scripts and CI jobs: exit statuses, bad switches,
// names kept as typed, file errors with name and reason, lost output, the
// quiet switch and the command line as one line.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/PtySession.h"
#include "support/SessionText.h"

namespace {

using vorntest::Has;
using vorntest::RunPiped;
using vorntest::RunResult;
using vorntest::SessionOptions;
using vorntest::TempDir;

// Starts the program with a list of arguments and piped input, then checks its exit status, its
// output and its error text, often for exact equality. Status 0 means success, 1 a failed command
// or lost output, 2 a refused switch, and Q can set a value of its own. Simple cases go through
// Run; those that need special conditions take the result of Options, change its fields and pass
// it to RunPiped. The text below is the complete answer to "x 02" and serves throughout as proof
// that a command ran, or did not.
const char* kX02 = "[02] > 0050  0000-0000-0101-0000b  80t\n";

// googletest builds a new fixture object for each test, so every test gets its own folder, while
// the runs within one test share it and see each other's files.
class Scripting : public ::testing::Test {
protected:
    // The temporary folder becomes the working directory, so relative file names in commands and
    // the startup script vorn.txt are looked up there.
    SessionOptions Options(std::vector<std::string> args) {
        SessionOptions options = vorntest::OnSim();
        options.args = std::move(args);
        options.workDir = dir.path();
        return options;
    }
    // Errors are captured apart from the output, which lets a test demand that one of the two is
    // empty. Tests that call Options directly do not get this setting.
    RunResult Run(std::vector<std::string> args, const std::string& input = "") {
        SessionOptions options = Options(std::move(args));
        options.separateErrors = true;
        return RunPiped(options, input);
    }
    TempDir dir;
};

TEST_F(Scripting, RejectedSwitchesSayWhatIsWrongOnStandardErrorAndEndWithTwo) {
    // The bad switch stands alone, before a command and after one, since a command in front of it
    // must not run either.
    const std::vector<std::vector<std::string>> cases = {
        {"/debug:zzz"}, {"/cpu:xyz", "x", "02"}, {"/break:zzz"}, {"/CPU:xyz"}, {"x", "02", "/debug:rq"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args[0]);
        // The input holds a command as well, so a program that merely skipped the bad switch would
        // print register 02 or a prompt and fail the checks below.
        const RunResult run = Run(args, "x 02\n");
        EXPECT_EQ(run.status, 2) << run.output << run.errors;
        EXPECT_TRUE(Has(run.errors, "ERROR: ")) << run.errors;
        EXPECT_FALSE(Has(run.output, "[02]")) << "no command runs after a bad switch\n" << run.output;
        EXPECT_FALSE(Has(run.output, "\n=")) << run.output;
    }
    EXPECT_TRUE(Has(Run({"/debug:zzz"}).errors, "'/debug:zzz'"));
    EXPECT_TRUE(Has(Run({"/break:zzz"}).errors, "ERROR: Breakpoint: Timing not recognized (11)"));
}

TEST_F(Scripting, HelpSwitchesAndVersion) {
    const std::string usage = Run({"/?"}).output;
    ASSERT_TRUE(Has(usage, "\nUsage: VORN [cmd] [/?]\n")) << usage;
    for (const char* sw : {"-h", "--help", "-H", "--HELP"}) {
        // The command after the switch must be ignored: the output has to equal the plain usage
        // text exactly.
        const RunResult run = Run({sw, "x", "02"});
        EXPECT_EQ(run.status, 0) << sw;
        EXPECT_EQ(run.output, usage) << sw;
    }
    const RunResult version = Run({"--version", "x", "02"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output, std::string("VORN ") + VORN_PACKAGE_VERSION + " (build 69)\n");
    EXPECT_EQ(version.errors, "");
}

TEST_F(Scripting, QuietLeavesOnlyWhatTheCommandsPrint) {
    // Without the quiet switch, loading this file is announced. The exact comparison below fails
    // if that notice gets through.
    dir.Write("vorn.txt", "set $$pref 1\n");
    for (const char* sw : {"/q", "-q", "/Q"}) {
        const RunResult run = Run({sw, "x", "02"});
        EXPECT_EQ(run.status, 0) << sw;
        EXPECT_EQ(run.output, kX02) << sw;
        EXPECT_EQ(run.errors, "") << sw;
    }
    // The switch stands behind the command word, so switches are taken out wherever they appear
    // and are not passed to H as arguments.
    EXPECT_EQ(Run({"h", "-q", "/nocard"}).output, "Current Halt setting: 0 lines\n");
    // Errors are still shown.
    EXPECT_EQ(Run({"-q", "h", "x"}).output, "ERROR: Invalid argument.\n");
}

TEST_F(Scripting, TheCommandLineIsOneLineOfStatements) {
    RunResult run = Run({"-q", "x 02; x 24"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, std::string(kX02) + "[24] > 0000  0000-0000-0000-0000b   0t\n");
    // The separate arguments are joined with blanks before the line is split, so this reads "x 02;
    // h x; x 24" and the semicolons may sit at the end of any word.
    run = Run({"-q", "x", "02;", "h", "x;", "x", "24"});  // the second fails: the third does not run
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, std::string(kX02) + "ERROR: Invalid argument.\n");
    run = Run({"-q", "print \"a;b\\n\"; print \"c\\n\""});  // as typed: a quoted ';' splits nothing
    EXPECT_EQ(run.output, "a;b\nc\n");
}

TEST_F(Scripting, QuitTakesTheExitStatus) {
    EXPECT_EQ(Run({"-q", "q 3"}).status, 3);
    EXPECT_EQ(Run({"-q", "x 02; q 7"}).status, 7);
    // "x 24" comes after Q and is not run; the status is the one given to Q.
    EXPECT_EQ(Run({"-q"}, "x 02\nq 5\nx 24\n").status, 5);
    EXPECT_EQ(Run({"-q"}, "x 02\nq\n").status, 0);
    EXPECT_EQ(Run({"-q"}, "q 0ffh\n").status, 255);
    // An exit status is one byte, so 256 would reach the caller as 0 and look like success. A
    // refused Q does not end the session: the loop of bad lines goes on until "q 4".
    RunResult bad = Run({"-q"}, "q 256\nq zz\nq 1 2\nq 4\n");
    EXPECT_EQ(bad.status, 4) << bad.output;
    EXPECT_TRUE(Has(bad.output, "ERROR: '256' isn't a valid exit status (0 to 255).\n")) << bad.output;
    EXPECT_TRUE(Has(bad.output, "ERROR: 'zz' isn't a valid exit status (0 to 255).\n")) << bad.output;
    // A check script: its first failing line fails the run; Q in it sets the status.
    dir.Write("check.txt", "x 02\nq 4\n");
    dir.Write("broken.txt", "x 02\nnosuchcommand\nq 4\n");
    EXPECT_EQ(Run({"-q", "check.txt"}).status, 4);
    // The script stops at the unknown command, so its "q 4" is not reached and the status is that
    // of a failure.
    EXPECT_EQ(Run({"-q", "broken.txt"}).status, 1);
}

TEST_F(Scripting, NamesKeepTheirCase) {
    // A dump, a load, a shell command and a script, each named with capitals.
    RunResult run = Run({"-q", "fdump8", "Out.BIN", "mem", "0", "l10"});
    EXPECT_EQ(run.status, 0) << run.output;
    struct stat st {};
    EXPECT_EQ(stat((dir.path() + "/Out.BIN").c_str(), &st), 0);
    // Checking that the lower-case name is absent needs a file system that tells case apart.
    EXPECT_NE(stat((dir.path() + "/out.bin").c_str(), &st), 0) << "the dump went to a name that was not given";

    // Four bytes of 5Ah, matching the length l4 in the load and in the display that follows.
    dir.Write("Data/Raw.BIN", std::string(4, '\x5a'));
    run = Run({"-q", "fload Data/Raw.BIN mem 100 l4; d8 100 l4"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(Has(run.output, "5A 5A 5A 5A")) << run.output;

    run = Run({"-q", "shell", "\"echo Hello World\""});
    EXPECT_EQ(run.output, "Hello World\n");

    dir.Write("MyScript.txt", "print \"mine\\n\"\n");
    // With two names that differ only in case, a name folded to lower case would run this file and
    // print "other".
    dir.Write("myscript.txt", "print \"other\\n\"\n");
    run = Run({"-q", "MyScript.txt"});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(Has(run.output, "mine\n")) << run.output;
    EXPECT_FALSE(Has(run.output, "other")) << run.output;
    run = Run({"-q", "NoSuch.txt"});
    // The name is tried as typed and then with ".txt" added, even though it already ends that way;
    // the message shows the last one tried.
    EXPECT_TRUE(Has(run.output, "ERROR: 'NoSuch.txt.txt' is not a valid command")) << run.output;
    // Command words and switch names stay case-blind.
    EXPECT_EQ(Run({"/Q", "X", "02"}).output, kX02);
}

TEST_F(Scripting, FileErrorsNameTheFileAndTheReason) {
    dir.Write("noread.bin", "x 02\n");
    dir.Write("vorn.txt", "x 02\n");
    // Mode 0 keeps an ordinary user from reading the file, but not root, so the run below also
    // sets fileModesApply.
    chmod((dir.path() + "/noread.bin").c_str(), 0);
    chmod((dir.path() + "/vorn.txt").c_str(), 0);
    SessionOptions options = Options({"-q"});
    options.fileModesApply = true;
    const std::string input =
        "fload Pics/Test.png main\n"
        "fload noread.bin mem 0 *\n"
        "fdump Nodir/Out.bin mem 0 l10\n"
        "flog Nodir/Log.txt\n"
        "fsize Nodir/Size.bin\n"
        "run noread.bin\n"
        "noread.bin\n";
    const RunResult run = RunPiped(options, input);
    const std::string& out = run.output;
    EXPECT_TRUE(Has(out, "ERROR: 'vorn.txt': Permission denied\n")) << "the startup script\n" << out;
    EXPECT_TRUE(Has(out, "ERROR: File open 'Pics/Test.png': No such file or directory\n")) << out;
    EXPECT_TRUE(Has(out, "ERROR: File open 'noread.bin': Permission denied\n")) << out;
    EXPECT_TRUE(Has(out, "ERROR: File open 'Nodir/Out.bin': No such file or directory\n")) << out;
    EXPECT_TRUE(Has(out, "ERROR: Could not open file 'Nodir/Log.txt' for writing: No such file or directory.\n"))
        << out;
    EXPECT_TRUE(
        Has(out, "ERROR: Could not open file 'Nodir/Size.bin' to determine file size: No such file or directory.\n"))
        << out;
    // Both come from using the file as a script, once through RUN and once by its bare name. The
    // slash in the pattern leaves out the FLOAD error, which shows the name without a folder.
    EXPECT_EQ(vorntest::Count(out, "/noread.bin': Permission denied\n"), 2) << out;
    // A file that exists but cannot be read must give its real reason and not pass for an unknown
    // word.
    EXPECT_FALSE(Has(out, "is not a valid command")) << out;
}

TEST_F(Scripting, OutputThatCannotBeWrittenIsReported) {
    SessionOptions options = Options({"-q", "x", "02"});
    // On Linux every write to this device fails with "No space left on device", so the loss is
    // certain without filling a disk.
    options.stdoutFile = "/dev/full";
    RunResult run = RunPiped(options, "");
    EXPECT_EQ(run.status, 1);
    // The message has to use standard error, since standard output is the stream that failed.
    EXPECT_EQ(run.errors, "ERROR: Could not write to standard output: No space left on device.\n");

    // A reader that has gone is no error to report: VORN ends quietly, as
    // SIGPIPE ends it, and the same when SIGPIPE is ignored.
    for (bool ignore : {false, true}) {
        SCOPED_TRACE(ignore ? "SIGPIPE ignored" : "SIGPIPE");
        options = Options({"x", "02"});
        options.stdoutClosed = true;
        options.ignoreSigpipe = ignore;
        run = RunPiped(options, "");
        // 128 plus the signal number is the shell's way to show death by a signal. With SIGPIPE
        // ignored the write fails with an error instead, and the status has to come out the same.
        EXPECT_EQ(run.status, 128 + SIGPIPE);
        EXPECT_EQ(run.errors, "");
    }
}

TEST_F(Scripting, LogFileErrorsAreReported) {
    RunResult run = Run({"-q", "flog", "/dev/full"});
    EXPECT_EQ(run.status, 1);
    // The log is refused when it is opened, because a device is not a regular file, so the failure
    // shows before anything is logged.
    EXPECT_EQ(run.output, "FLOG VERBOSE = CMD:ON OUT:ON SET:ON\n"
                          "ERROR: Could not open file '/dev/full' for writing: not a regular file.\n");
    // A log that stops taking data (here: the file size limit) is reported
    // once, closed, and the run ends with a failure.
    SessionOptions options = Options({"-q"});
    options.fileSizeLimit = 64;
    // The 100 letters alone exceed the limit of 64 bytes, so the log fails at PRINT at the latest.
    // The commands after it still run, and the plain Q at the end does not turn the status back to
    // 0.
    run = RunPiped(options, "flog big.log\nprint \"" + std::string(100, 'a') + "\\n\"\nx 02\nq\n");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_EQ(vorntest::Count(run.output, "ERROR: Could not write to log file 'big.log': File too large.\n"), 1)
        << run.output;
    EXPECT_TRUE(Has(run.output, kX02)) << run.output;
}

}  // namespace
