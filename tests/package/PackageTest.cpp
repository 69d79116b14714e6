// The Debian package CPack builds from this build folder: its files, its
// run-time dependencies and what lintian says of it; and the manual page.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

#include "support/PtySession.h"

namespace {

// Builds the package once for the suite with cpack, in a temporary folder, and then inspects the
// resulting .deb with command-line tools. Each tool runs through Shell, which hands back the exit
// status and the captured output together. The fixture's static members carry the folder, the
// package path and cpack's output to the tests, and an empty path means that there is no package
// to inspect. The manual page test stands outside the fixture and reads its page from the source
// folder, so it does not depend on cpack.
struct Result {
    int status = -1;
    std::string output;
};

// Runs a shell command line; its exit status and its standard output (and
// standard error when `withErrors`).
Result Shell(const std::string& command, bool withErrors = true) {
    Result r;
    // The redirection is added at the end of the line, so in a pipeline it applies to the last
    // command.
    FILE* p = ::popen((command + (withErrors ? " 2>&1" : " 2>/dev/null")).c_str(), "r");
    if (!p) return r;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) r.output.append(buffer, n);
    const int status = ::pclose(p);
    // pclose gives a wait status, not an exit code. A shell ended by a signal gives -1, the same
    // as a pipe that could not be opened.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string BuildFolder() {
    const std::string binary = VORN_BINARY;
    // Cuts at the last slash, so a binary at /b/vorn gives /b.
    return binary.substr(0, binary.rfind('/'));
}

class Package : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new vorntest::TempDir;
        // No assertion here: a failure in the suite's set-up would show as
        // skipped tests. Each test fails on a missing package instead, with
        // what cpack said.
        const Result made =
            Shell("cd '" + BuildFolder() + "' && cpack -G DEB --config CPackConfig.cmake -B '" + dir_->path() + "'");
        made_ = made.output;
        // The wildcard stands outside the quotes so that the shell expands it. Without a match ls
        // fails and deb_ stays empty; errors are dropped to keep the output to paths.
        const Result found = Shell("ls '" + dir_->path() + "'/vorn_*_amd64.deb", false);
        if (made.status == 0 && found.status == 0) deb_ = found.output.substr(0, found.output.find('\n'));
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    static vorntest::TempDir* dir_;
    static std::string deb_;
    static std::string made_;  // what cpack printed
};
vorntest::TempDir* Package::dir_ = nullptr;
std::string Package::deb_;
std::string Package::made_;

TEST_F(Package, NameAndFileList) {
    ASSERT_FALSE(deb_.empty()) << made_;
    EXPECT_NE(deb_.find("/vorn_1.0.0_amd64.deb"), std::string::npos) << deb_;
    const Result list = Shell("dpkg-deb -c '" + deb_ + "'");
    ASSERT_EQ(list.status, 0) << list.output;
    // Files (not folders) with their modes.
    std::set<std::string> files;
    std::istringstream lines(list.output);
    std::string mode, owner, size, date, time, path;
    // Reads six fields split at white space, and line ends count as white space too. A path with a
    // space in it, or a link listed with its target, would shift the fields of the lines after it.
    while (lines >> mode >> owner >> size >> date >> time >> path) {
        if (mode[0] == 'd') continue;
        EXPECT_EQ(owner, "root/root") << path;
        // Mode and path form one entry, so a file with the wrong permissions shows up as a
        // difference just as a missing file does.
        files.insert(mode + " " + path);
    }
    const std::set<std::string> expected = {
        "-rwxr-xr-x ./usr/bin/vorn",
        "-rw-r--r-- ./usr/lib/udev/rules.d/60-vorn.rules",
        "-rw-r--r-- ./usr/lib/vorn/vorn_panel.so",
        "-rw-r--r-- ./usr/lib/vorn/vorn_video.so",
        "-rw-r--r-- ./usr/share/doc/vorn/README.md",
        "-rw-r--r-- ./usr/share/doc/vorn/changelog.gz",
        "-rw-r--r-- ./usr/share/doc/vorn/copyright",
        "-rw-r--r-- ./usr/share/man/man1/vorn.1.gz",
    };
    // The sets must be equal, so a newly installed file fails the test until it is added to the
    // list above.
    EXPECT_EQ(files, expected) << list.output;
}

TEST_F(Package, DependsOnTheLibrariesTheProgramNeeds) {
    ASSERT_FALSE(deb_.empty()) << made_;
    const Result depends = Shell("dpkg-deb -f '" + deb_ + "' Depends", false);
    ASSERT_EQ(depends.status, 0);
    EXPECT_NE(depends.output.find("libusb-1.0-0"), std::string::npos) << depends.output;
    EXPECT_NE(depends.output.find("libexpat1"), std::string::npos) << depends.output;
    // Every shared library the packaged program and its modules need comes
    // from a package it depends on; FFmpeg's and SDL2's come with the modules.
    const std::string unpacked = dir_->path() + "/unpacked";
    // Unpacks the files without installing the package, so the ELF files read below are the
    // packaged ones, not those of the build folder.
    ASSERT_EQ(Shell("dpkg-deb -x '" + deb_ + "' '" + unpacked + "'").status, 0);
    int count = 0;
    std::set<std::string> all;
    for (const char* elf : {"/usr/bin/vorn", "/usr/lib/vorn/vorn_video.so", "/usr/lib/vorn/vorn_panel.so"}) {
        // readelf prints each needed library as "Shared library: [name]"; sed keeps the name
        // between the brackets and drops the other lines.
        const Result needed = Shell("readelf -d '" + unpacked + elf +
                                        "' | sed -n 's/.*Shared library: \\[\\(.*\\)\\]/\\1/p'",
                                    false);
        ASSERT_EQ(needed.status, 0) << elf;
        std::istringstream names(needed.output);
        std::string soname;
        while (names >> soname) {
            ++count;
            all.insert(soname);
            // dpkg -S answers with lines such as "libc6:amd64: /path", and cutting at the first
            // colon leaves libc6. When several packages match, the first line counts.
            const Result owner = Shell("dpkg -S '*/x86_64-linux-gnu/" + soname + "' | head -n1 | cut -d: -f1", false);
            const std::string package = owner.output.substr(0, owner.output.find('\n'));
            ASSERT_FALSE(package.empty()) << soname;
            // A plain substring search, so version bounds written after the package name do not
            // matter.
            EXPECT_NE(depends.output.find(package), std::string::npos)
                << elf << " needs " << soname << " from " << package << ", which is not in: " << depends.output;
        }
    }
    for (const char* library : {"libavcodec.so", "libSDL2-2.0.so"}) {
        bool found = false;
        // Compares the start of the name, so the version number after ".so" may change. The names
        // of the three files are pooled in `all`, so it does not matter here which of them needs
        // the library.
        for (const std::string& soname : all) found = found || soname.rfind(library, 0) == 0;
        EXPECT_TRUE(found) << "no file of the package needs " << library;
    }
    // Keeps the test from passing on an almost empty list of libraries, for which the loop above
    // would have little to check.
    EXPECT_GE(count, 4);
}

TEST_F(Package, LintianFindsNoErrors) {
    ASSERT_FALSE(deb_.empty()) << made_;
    const Result lintian = Shell("lintian --fail-on error '" + deb_ + "'");
    EXPECT_EQ(lintian.status, 0) << lintian.output;
    EXPECT_EQ(lintian.output.find("\nE: "), std::string::npos) << lintian.output;
    // The search above needs a line break before "E: " and so cannot see an error on the very
    // first line; this one looks there.
    EXPECT_NE(lintian.output.rfind("E: ", 0), 0u) << lintian.output;
}

TEST(ManualPage, RendersWithoutWarnings) {
    const std::string page = std::string(VORN_SOURCE_DIR) + "/packaging/vorn.1";
    const Result warnings = Shell("LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l '" + page + "' 2>&1 >/dev/null");
    EXPECT_EQ(warnings.status, 0);
    EXPECT_EQ(warnings.output, "");
    // col -b removes the backspace overstriking that can mark bold and underlined text, which
    // would otherwise break up the words searched for below.
    const Result text = Shell("LC_ALL=C.UTF-8 MANWIDTH=80 man -l '" + page + "' 2>/dev/null | col -b");
    // Every environment variable and exit status is described.
    for (const char* word : {"VORN_ADAPTER", "VORN_USB_ID", "KQ9BOARD", "VORN_PANEL", "TMPDIR", "vorn.txt",
                             "debug.log", "52380MGEMutex", "60-vorn.rules", "EXIT STATUS", "99", "/nocard"})
        EXPECT_NE(text.output.find(word), std::string::npos) << word;
}

}  // namespace
