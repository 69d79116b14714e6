// A replaced file keeps the permissions of the file it replaces unless the
// writer sets others; an uncommitted one leaves the old file and no
// temporary file behind.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ReplacingFile.h"
#include "support/PtySession.h"

namespace {


// Replaces a small file in a fresh temporary directory and checks its text, its mode and the names
// left in the directory. Replace drives the whole life of a ReplacingFile: create, optionally set
// a mode, write, then commit or let it go out of scope. ModeOf reads the resulting permissions.
unsigned ModeOf(const std::string& path) {
    struct stat st {};
    // The mask drops the file type, so 0100640 gives 0640.
    return ::stat(path.c_str(), &st) == 0 ? static_cast<unsigned>(st.st_mode) & 07777u : 0u;
}

// A negative mode skips SetMode. Without commit, true means only that the file could be created.
bool Replace(const std::string& path, const std::string& text, int mode, bool commit) {
    platform::ReplacingFile file;
    std::string why;
    if (!file.Create(path, why)) return false;
    if (mode >= 0) file.SetMode(static_cast<unsigned>(mode));
    std::fputs(text.c_str(), file.stream());
    if (!commit) return true;  // dies uncommitted
    return file.Commit(why);
}

TEST(ReplacingFile, PermissionsOfTheOldFileOrThoseSet) {
    struct Case {
        const char* name;
        unsigned oldMode;
        int set;  // -1: none
        unsigned expected;
    };
    const Case cases[] = {
        {"kept", 0640, -1, 0640},
        {"set narrower", 0644, 0600, 0600},
        {"set wider", 0600, 0644, 0644},
    };
    for (const Case& c : cases) {
        vorntest::TempDir dir;
        const std::string path = dir.path() + "/f";
        dir.Write("f", "old");
        // The mode is set explicitly because the umask can alter that of a newly created file.
        ASSERT_EQ(::chmod(path.c_str(), c.oldMode), 0);
        ASSERT_TRUE(Replace(path, "new", c.set, true)) << c.name;
        EXPECT_EQ(dir.Read("f"), "new") << c.name;
        EXPECT_EQ(ModeOf(path), c.expected) << c.name;
        // Exactly one name means that no temporary file remains.
        EXPECT_EQ(dir.Names(), std::vector<std::string>{"f"}) << c.name;
    }
}

TEST(ReplacingFile, UncommittedLeavesTheOldFileAlone) {
    vorntest::TempDir dir;
    dir.Write("f", "old");
    ASSERT_TRUE(Replace(dir.path() + "/f", "half", 0600, false));
    EXPECT_EQ(dir.Read("f"), "old");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"f"});
}

}  // namespace
