// The file and command-interpreter layers that scripts stand on.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/CommandInterpreter.h"
#include "platform/Files.h"
#include "support/PtySession.h"

namespace {

// Checks the file listing, reading and lookup functions and the command runner of the platform
// layer against real files and real shell commands. Each file test builds its own TempDir, so the
// tests share nothing and may run in any order. Refusals show as a false or null result, and an
// out argument is read only after a call that returned true.
TEST(PlatformFiles, ListingFindsOnlyRegularTxtFilesInOrder) {
    vorntest::TempDir dir;
    dir.Write("b.txt", "b");
    dir.Write("a.txt", "a");
    dir.Write(".hidden.txt", "h");
    dir.Write("c.TXT", "c");
    dir.Write("notes.txt.bak", "n");
    ::mkdir((dir.path() + "/folder.txt").c_str(), 0755);
    // Two of six entries remain: c.TXT fails the case-sensitive extension, notes.txt.bak has .txt
    // in its middle, .hidden.txt is a dot file and folder.txt a directory. As b.txt was written
    // first, the order comes from the names, not from creation.
    const std::vector<std::string> expected = {"a.txt", "b.txt"};
    EXPECT_EQ(platform::ListFiles(dir.path() + "/", ".txt"), expected);
    EXPECT_EQ(platform::ListFiles(dir.path(), ".txt"), expected);
    EXPECT_TRUE(platform::ListFiles(dir.path() + "/missing/", ".txt").empty());
}

TEST(PlatformFiles, ReadingStopsAtTheLimitAndRefusesDirectories) {
    vorntest::TempDir dir;
    const std::string path = dir.Write("data.txt", "0123456789");
    std::string text;
    ASSERT_TRUE(platform::ReadFilePrefix(path, 4, text));
    EXPECT_EQ(text, "0123");
    ASSERT_TRUE(platform::ReadFilePrefix(path, 100, text));
    EXPECT_EQ(text, "0123456789");
    EXPECT_FALSE(platform::ReadFilePrefix(dir.path(), 100, text));
    EXPECT_FALSE(platform::ReadFilePrefix(dir.path() + "/none.txt", 100, text));
    EXPECT_EQ(platform::OpenFile(dir.path(), "rb"), nullptr);
    uint64_t size = 0;
    ASSERT_TRUE(platform::GetFileSize(path, &size));
    EXPECT_EQ(size, 10u);
    EXPECT_TRUE(platform::FileExists(path));
    // A directory counts as existing but not as readable, so FileExists alone does not tell
    // whether a path can be opened.
    EXPECT_TRUE(platform::FileExists(dir.path()));
    EXPECT_FALSE(platform::CanReadFile(dir.path()));
    EXPECT_FALSE(platform::FileExists(""));
    EXPECT_FALSE(platform::CurrentDirectory().empty());

    // A file whose size says nothing (0 here) is still read up to the limit.
    ASSERT_TRUE(platform::ReadFilePrefix("/proc/self/status", 100000, text));
    EXPECT_NE(text.find("Name:"), std::string::npos);
    EXPECT_GT(text.size(), 100u);
}

TEST(PlatformFiles, FindingAFileWithoutRegardToCase) {
    vorntest::TempDir dir;
    dir.Write("Setup.TXT", "s");
    dir.Write("b.txt", "lower");
    dir.Write("B.txt", "upper");
    ::mkdir((dir.path() + "/Folder.txt").c_str(), 0755);
    std::string found;
    ASSERT_TRUE(platform::FindFileIgnoringCase(dir.path() + "/setup.txt", found));
    EXPECT_EQ(found, dir.path() + "/Setup.TXT");
    // Both b.txt and B.txt match and neither is exact; B (42h) sorts before b (62h).
    ASSERT_TRUE(platform::FindFileIgnoringCase(dir.path() + "/b.TXT", found));
    EXPECT_EQ(found, dir.path() + "/B.txt") << "the first in byte order";
    EXPECT_FALSE(platform::FindFileIgnoringCase(dir.path() + "/folder.txt", found)) << "only regular files";
    EXPECT_FALSE(platform::FindFileIgnoringCase(dir.path() + "/setup", found));
    EXPECT_FALSE(platform::FindFileIgnoringCase(dir.path() + "/", found));
    EXPECT_FALSE(platform::FindFileIgnoringCase(dir.path() + "/none/setup.txt", found));
}

TEST(PlatformCommandInterpreter, ExitStatusAndSignals) {
    int status = -1;
    ASSERT_TRUE(platform::RunCommandLine("exit 3", &status));
    EXPECT_EQ(status, 3);
    ASSERT_TRUE(platform::RunCommandLine("true", &status));
    EXPECT_EQ(status, 0);
    // In a shell $$ is its own process id, so the interpreter itself dies by signal 9, and the
    // call still returns true with 137.
    ASSERT_TRUE(platform::RunCommandLine("kill -9 $$", &status));
    EXPECT_EQ(status, 128 + 9);
    // The interpreter does start, so the call succeeds; 127 is the shell's status for a command it
    // cannot find.
    ASSERT_TRUE(platform::RunCommandLine("no-such-program-anywhere 2>/dev/null", &status));
    EXPECT_EQ(status, 127);
}

}  // namespace
