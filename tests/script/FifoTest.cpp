// Files that are no regular files (a FIFO above all) are refused before
// anything waits on them: opening a FIFO blocks until its other end opens.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/Files.h"
#include "support/PtySession.h"

namespace {

std::string MakeFifo(const vorntest::TempDir& dir, const std::string& name) {
    const std::string path = dir.path() + "/" + name;
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
    return path;
}

vorntest::SessionOptions InDir(const vorntest::TempDir& dir, std::vector<std::string> args = {}) {
    vorntest::SessionOptions options;
    options.env["VORN_ADAPTER"] = "sim";
    options.workDir = dir.path();
    options.args = std::move(args);
    return options;
}

TEST(RegularFilesOnly, OpenRefusesAFifoInEveryModeWithoutWaiting) {
    vorntest::TempDir dir;
    const std::string fifo = MakeFifo(dir, "pipe");
    EXPECT_FALSE(platform::IsRegularFile(fifo));
    for (const char* mode : {"rb", "r", "wb", "ab", "a", "r+b"}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(platform::OpenFile(fifo, mode), nullptr);
    }
    // With a reader at the other end, a write open would succeed at once:
    // still refused.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(platform::OpenFile(fifo, "wb"), nullptr);
    EXPECT_EQ(platform::OpenFile(fifo, "ab"), nullptr);
    ::close(reader);
    EXPECT_EQ(platform::OpenFile("/dev/null", "wb"), nullptr);  // a device is no file either
}

TEST(RegularFilesOnly, RegularFilesStillOpenAsTheModeSays) {
    vorntest::TempDir dir;
    const std::string path = dir.Write("data.bin", "old contents");
    EXPECT_TRUE(platform::IsRegularFile(path));
    FILE* f = platform::OpenFile(path, "ab");
    ASSERT_NE(f, nullptr);
    std::fputs("+", f);
    std::fclose(f);
    EXPECT_EQ(dir.Read("data.bin"), "old contents+");
    f = platform::OpenFile(path, "wb");  // truncates
    ASSERT_NE(f, nullptr);
    std::fputs("new", f);
    std::fclose(f);
    EXPECT_EQ(dir.Read("data.bin"), "new");
    f = platform::OpenFile(dir.path() + "/created.txt", "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_TRUE(platform::IsRegularFile(dir.path() + "/created.txt"));
    EXPECT_EQ(platform::OpenFile(path, "x"), nullptr);
}

TEST(RegularFilesOnly, ScriptsStartupScriptAndLogsThatAreFifosAreRefused) {
    vorntest::TempDir dir;
    MakeFifo(dir, "vorn.txt");  // the start-up script
    MakeFifo(dir, "T:\\PROJECTS\\panels.xml");  // the chip definition's site marker, looked for at start
    MakeFifo(dir, "loop.txt");
    MakeFifo(dir, "out.log");
    MakeFifo(dir, "access.log");
    auto run = vorntest::RunPiped(InDir(dir, {"/debug:w:access.log"}),
                                  "loop\nflog out.log\nset reg[20] 5\nprint \"still here\"\nq\n", 8000);
    EXPECT_EQ(run.status, 1) << run.output;  // the access log was not written; -1: it hung and was killed
    EXPECT_NE(run.output.find("ERROR: 'loop.txt' is not a valid command or script file which can be opened.\n"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("ERROR: Could not open file 'out.log' for writing: not a regular file.\n"), std::string::npos);
    EXPECT_NE(run.output.find("still here"), std::string::npos);
    EXPECT_NE(run.output.find("Error opening debug logfile 'access.log': not a regular file\n"), std::string::npos) << run.output;
}

}  // namespace
