// Start-up, switches and the one-shot command, driving the real program.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/PtySession.h"

namespace {

using vorntest::PtySession;
using vorntest::RunPiped;
using vorntest::SessionOptions;

// Matched at offset 0 of the output, so nothing may be printed ahead of the banner.
const char* kBannerLine = "52640VORN - test utility - Build 69 [L:75 A:56]";
const char* kNocardWarning =
    "!!!!! WARNING: Detected /nocard switch!\n!!!!! The LCD controller was not acquired.\n"
    "!!!!! Only the HELP command is supported in this mode.\n\n";
// Printed when a gated command such as flog is run; the one-shot test expects exit status 1 along
// with it.
const char* kNocardRefusal = "!!!!! ERROR: This command cannot be invoked with the /nocard switch.\n";

// Unlike a helper with a default switch, this one makes each test spell out its command line,
// since the switches and their order are what is being tested.
SessionOptions Args(std::vector<std::string> args) {
    SessionOptions options;
    options.args = std::move(args);
    options.env["VORN_ADAPTER"] = "sim";
    return options;
}

// Reads the CPU list the Linux kernel reports for a process, for example "0" or "0-3". The label
// "Cpus_allowed_list:" is 18 characters long, so the search for the value starts right behind its
// colon and skips the tab.
std::string CpusAllowed(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Cpus_allowed_list:", 0) == 0) return line.substr(line.find_first_not_of(" \t", 18));
    // Reached when the process no longer exists or the line is absent; an unopened stream ends the
    // loop at once.
    return {};
}

std::string OwnCpus() { return CpusAllowed(getpid()); }

TEST(Startup, UsageShowsBannerAndExitsAtOnce) {
    vorntest::TempDir dir;
    // The script exists so that its output would show up if /? did not end the program before
    // start-up scripts are run.
    dir.Write("vorn.txt", "print \"startup ran\"\n");
    SessionOptions options = Args({"/?", "/nocard"});
    options.workDir = dir.path();
    auto run = RunPiped(options, "");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output.rfind(kBannerLine, 0), 0u) << run.output;
    EXPECT_NE(run.output.find("Configuration CRC"), std::string::npos);
    EXPECT_NE(run.output.find("(OK)\nBus Type            Direct 16-bit Mode1\n"), std::string::npos);
    EXPECT_NE(run.output.find("\nDebugger for LCD Controller.\n\nUsage: VORN [cmd] [/?]\n"
                              "\nWhere: cmd    A command which can also be typed at the VORN prompt."
                              "\n       /?     Show this usage message"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("Select which core(s) the program is allowed to run on.\n"), std::string::npos);
    // /? ends the program before the following /nocard is read, and before any script.
    EXPECT_EQ(run.output.find("WARNING"), std::string::npos);
    EXPECT_EQ(run.output.find("startup ran"), std::string::npos);
    EXPECT_EQ(run.output.find("User preferences"), std::string::npos);
}

TEST(Startup, NocardReachesThePromptAndEndedInputQuits) {
    // With empty input the program must still print its prompt, then take the end of input as a
    // normal quit with status 0. The upper-case switch shows that letter case does not matter.
    auto run = RunPiped(Args({"/NOCARD"}), "");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find(kNocardWarning), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("\n="), std::string::npos) << run.output;
}

TEST(Startup, OneShotCommandWithSwitchesAnywhere) {
    // The switch is tried behind and ahead of the command. Both orders must leave "flog x.txt" as
    // the command, which /nocard then refuses.
    for (auto args : {std::vector<std::string>{"flog", "x.txt", "/nocard"}, {"/nocard", "flog", "x.txt"}}) {
        auto run = RunPiped(Args(args), "");
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find(kNocardRefusal), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("\n="), std::string::npos) << "no prompt after a one-shot command";
    }
    // H is accepted in upper case, and its help is allowed under /nocard, so this one-shot run
    // ends with 0 where the refused ones end with 1.
    auto help = RunPiped(Args({"/nocard", "H", "?"}), "");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find(" Set halt lines.\n"), std::string::npos) << help.output;
}

TEST(Startup, OneShotWordKeepsItsCaseAndRunsAsScript) {
    auto run = RunPiped(Args({"/nocard", "MyScript.txt"}), "");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("'MyScript.txt.txt' is not a valid command"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("myscript"), std::string::npos) << run.output;
}

// The switch value is a hexadecimal bit mask, not a CPU number: /CPU:1 sets bit 0 and so selects
// CPU 0. With no switch the program binds itself to CPU 0, while /cpu:0 and a full mask leave the
// process with the CPUs it inherited.
TEST(Startup, CpuAffinity) {
    struct {
        const char* sw;
        std::string expected;  // empty: the process's own mask
    } cases[] = {{nullptr, "0"}, {"/cpu:0", ""}, {"/cpu:ffffffff", ""}, {"/CPU:1", "0"}};
    // If the test itself may run on CPU 0 alone, all four cases would read "0" and could not be
    // told apart.
    if (OwnCpus() == "0") GTEST_SKIP() << "one CPU only";
    for (const auto& c : cases) {
        std::vector<std::string> args{"/nocard"};
        if (c.sw) args.push_back(c.sw);
        PtySession session;
        SessionOptions options = Args(args);
        options.defaultCpuBinding = true;
        ASSERT_TRUE(session.Start(options));
        // The mask is read from a live process, and only after the prompt shows that start-up,
        // including the binding, is over.
        ASSERT_TRUE(session.Expect("\n=")) << session.Output();
        EXPECT_EQ(CpusAllowed(session.pid()), c.expected.empty() ? OwnCpus() : c.expected) << (c.sw ? c.sw : "none");
        session.Type("q\r");
        EXPECT_EQ(session.WaitExit(), 0);
    }
}

// Without /cpu: each process takes one CPU, and processes running at once
// take different ones; a CPU given back when a process ends is taken again.
TEST(Startup, DefaultBindingSpreadsProcessesOverTheCpus) {
    if (OwnCpus() == "0") GTEST_SKIP() << "one CPU only";
    vorntest::TempDir slots;  // slot files of these sessions only
    auto start = [&](PtySession& session) {
        SessionOptions options = Args({"/nocard"});
        options.defaultCpuBinding = true;
        options.env["TMPDIR"] = slots.path();
        return session.Start(options) && session.Expect("\n=");
    };
    PtySession first, second;
    ASSERT_TRUE(start(first)) << first.Output();
    ASSERT_TRUE(start(second)) << second.Output();
    const std::string a = CpusAllowed(first.pid()), b = CpusAllowed(second.pid());
    EXPECT_EQ(a.find_first_of(",-"), std::string::npos) << a;
    EXPECT_EQ(b.find_first_of(",-"), std::string::npos) << b;
    EXPECT_NE(a, b);
    first.Type("q\r");
    EXPECT_EQ(first.WaitExit(), 0);
    PtySession third;
    ASSERT_TRUE(start(third)) << third.Output();
    EXPECT_EQ(CpusAllowed(third.pid()), a);
    second.Type("q\r");
    third.Type("q\r");
    EXPECT_EQ(second.WaitExit(), 0);
    EXPECT_EQ(third.WaitExit(), 0);
}

// VORN binds itself to one CPU; a program it starts gets the CPUs VORN was given.
TEST(Startup, ShellChildrenGetTheCpusVornStartedWith) {
    if (OwnCpus() == "0") GTEST_SKIP() << "one CPU only";
    SessionOptions options = Args({"-q", "shell", "\"grep ^Cpus_allowed_list: /proc/self/status\""});
    options.defaultCpuBinding = true;
    auto run = RunPiped(options, "");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "Cpus_allowed_list:\t" + OwnCpus() + "\n");
}

TEST(Startup, UnreadableCpuMaskEndsAsBadUsage) {
    auto run = RunPiped(Args({"/nocard", "/cpu:xyz"}), "h\n");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output.find("\n="), std::string::npos) << run.output;
}

// The arguments form one line; a statement takes at most 127 words, and so
// many arguments are kept.
TEST(Startup, CommandLineKeepsTheFirst127Words) {
    std::vector<std::string> args{"/nocard", "h"};
    for (int i = 0; i < 200; ++i) args.push_back("7");
    auto run = RunPiped(Args(args), "");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Current Halt setting: 0 lines\n"), std::string::npos) << run.output;
}

}  // namespace

namespace {

TEST(Startup, StartupScriptRunsSilentlyAndReportsACleanRun) {
    vorntest::TempDir dir;
    // The print checks that script output is hidden; the set checks that the script really ran.
    dir.Write("vorn.txt", "print \"hidden output\\n\"\nset $$pref 42\n");
    SessionOptions options = Args({"/nocard"});
    options.workDir = dir.path();
    // The script's 42 is read as hexadecimal and .st prints it in decimal: 4 * 16 + 2 = 66.
    auto run = RunPiped(options, "print $$pref.st \"\\n\"\n");
    EXPECT_EQ(run.output.find("hidden output"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("User preferences loaded from 'vorn.txt'.\n\n="), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("66\n"), std::string::npos) << "the script's global variable is kept";
}

TEST(Startup, FaultyStartupScriptStillStartsWithoutTheMessage) {
    vorntest::TempDir dir;
    // The faulty line stands between two valid ones, so the script has already started when it
    // fails. The failure must withhold the "User preferences" message but not keep the prompt from
    // working.
    dir.Write("vorn.txt", "print \"before\"\nnosuchcommand\nprint \"after\"\n");
    SessionOptions options = Args({"/nocard"});
    options.workDir = dir.path();
    auto run = RunPiped(options, "h\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output.find("User preferences"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("nosuchcommand"), std::string::npos) << "errors of the startup script are not shown";
    EXPECT_NE(run.output.find("Current Halt setting: 0 lines"), std::string::npos) << "the console mask is back";
}

TEST(Startup, NoErrorOfTheStartupScriptReachesTheConsole) {
    // A VERBOSE line changes only its own channels, so the errors after it stay
    // hidden; an error with a caret is kept back as well.
    const char* scripts[] = {
        "verbose set=off out=on\nnosuchcommand\n",
        "calc 1+\n",
        "verbose cmd=on\n$v = calc 1+\n",
    };
    for (const char* script : scripts) {
        vorntest::TempDir dir;
        dir.Write("vorn.txt", script);
        SessionOptions options = Args({"/nocard"});
        options.workDir = dir.path();
        // The typed calc 1+ fails on purpose, to give an error that belongs to the prompt and can
        // be compared with errors from the script.
        auto run = RunPiped(options, "h\ncalc 1+\n");
        EXPECT_EQ(run.status, 0);
        // The first prompt divides start-up output from what the typed commands print.
        const std::size_t prompt = run.output.find("\n=");
        ASSERT_NE(prompt, std::string::npos) << run.output;
        // The left side finds the first ERROR in the whole output, the right side the expected one
        // after the prompt. An error that leaked out of the script would stand earlier and make
        // the two positions differ.
        EXPECT_EQ(run.output.find("ERROR"), run.output.find("ERROR: Expected an expression here.", prompt))
            << script << "\n" << run.output;
        EXPECT_NE(run.output.find("Current Halt setting: 0 lines"), std::string::npos) << run.output;
    }
}

}  // namespace
