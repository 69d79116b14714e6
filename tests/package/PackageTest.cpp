// The Debian packages CPack builds from this build folder (vorn and its
// modules vorn-video and vorn-panel): their files, their relations and
// run-time dependencies and what lintian says of them; the README they
// install; and the manual page.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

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

// The three packages: the program and its two modules.
const char* const kPackages[] = {"vorn", "vorn-video", "vorn-panel"};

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
        for (const char* name : kPackages) {
            const Result found = Shell("ls '" + dir_->path() + "'/" + name + "_*_amd64.deb", false);
            if (made.status == 0 && found.status == 0) debs_[name] = found.output.substr(0, found.output.find('\n'));
        }
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    // The file of package `name`, "" when cpack made none.
    static std::string Deb(const std::string& name) { return debs_.count(name) ? debs_[name] : ""; }
    static std::string Field(const std::string& name, const char* field) {
        return Shell("dpkg-deb -f '" + Deb(name) + "' " + field, false).output;
    }
    static vorntest::TempDir* dir_;
    static std::map<std::string, std::string> debs_;
    static std::string made_;  // what cpack printed
};
vorntest::TempDir* Package::dir_ = nullptr;
std::map<std::string, std::string> Package::debs_;
std::string Package::made_;

TEST_F(Package, NamesAndFileLists) {
    const std::string modules = "./usr/" VORN_MODULE_DIR "/";
    const std::map<std::string, std::set<std::string>> expected = {
        {"vorn",
         {"-rwxr-xr-x ./usr/bin/vorn", "-rw-r--r-- ./usr/lib/udev/rules.d/60-vorn.rules",
          "-rw-r--r-- ./usr/share/doc/vorn/README.md", "-rw-r--r-- ./usr/share/doc/vorn/changelog.gz",
          "-rw-r--r-- ./usr/share/doc/vorn/copyright", "-rw-r--r-- ./usr/share/man/man1/vorn.1.gz"}},
        {"vorn-video",
         {"-rw-r--r-- " + modules + "vorn_video.so", "-rw-r--r-- ./usr/share/doc/vorn-video/changelog.gz",
          "-rw-r--r-- ./usr/share/doc/vorn-video/copyright"}},
        {"vorn-panel",
         {"-rw-r--r-- " + modules + "vorn_panel.so", "-rw-r--r-- ./usr/share/doc/vorn-panel/changelog.gz",
          "-rw-r--r-- ./usr/share/doc/vorn-panel/copyright"}},
    };
    // Nothing but the three, and the Python module's package when it is built.
    const Result all = Shell("ls '" + dir_->path() + "' | grep '\\.deb$'", false);
    EXPECT_EQ(all.output, std::string(VORN_WITH_PYTHON ? "python3-vorn_1.0.0_amd64.deb\n" : "") +
                              "vorn-panel_1.0.0_amd64.deb\nvorn-video_1.0.0_amd64.deb\nvorn_1.0.0_amd64.deb\n")
        << made_;
    for (const auto& [name, files] : expected) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(Deb(name).empty()) << made_;
        EXPECT_NE(Deb(name).find("/" + name + "_1.0.0_amd64.deb"), std::string::npos) << Deb(name);
        EXPECT_EQ(Field(name, "Package"), name + "\n");
        EXPECT_EQ(Field(name, "Maintainer"), "VORN developers <vorn-maintainers@lists.vorn.dev>\n");
        const Result list = Shell("dpkg-deb -c '" + Deb(name) + "'");
        ASSERT_EQ(list.status, 0) << list.output;
        // Files (not folders) with their modes.
        std::set<std::string> found;
        std::istringstream lines(list.output);
        std::string mode, owner, size, date, time, path;
        while (lines >> mode >> owner >> size >> date >> time >> path) {
            if (mode[0] == 'd') continue;
            EXPECT_EQ(owner, "root/root") << path;
            found.insert(mode + " " + path);
        }
        EXPECT_EQ(found, files) << list.output;
        // No maintainer scripts: no shared library (ldconfig), nothing to set up.
        const Result control = Shell("dpkg-deb -I '" + Deb(name) + "'");
        for (const char* script : {"postinst", "postrm", "preinst", "prerm"})
            EXPECT_EQ(control.output.find(script), std::string::npos) << control.output;
    }
}

// The program recommends the modules; each module needs the program of its
// own version (the program checks the module's table).
TEST_F(Package, TheProgramRecommendsTheModulesWhichDependOnIt) {
    for (const char* name : kPackages) ASSERT_FALSE(Deb(name).empty()) << made_;
    EXPECT_EQ(Field("vorn", "Recommends"), "vorn-video, vorn-panel\n");
    EXPECT_EQ(Field("vorn", "Depends").find("vorn"), std::string::npos) << Field("vorn", "Depends");
    for (const char* name : {"vorn-video", "vorn-panel"})
        EXPECT_EQ(Field(name, "Depends").rfind("vorn (= 1.0.0), ", 0), 0u) << name << ": " << Field(name, "Depends");
}

TEST_F(Package, EachDependsOnTheLibrariesItsFilesNeed) {
    struct Elf {
        const char* package;
        std::string file;
        std::vector<std::string> libraries;  // that must be among them
        std::vector<std::string> never;      // that must not
    };
    const std::string modules = "/usr/" VORN_MODULE_DIR "/";
    const Elf elves[] = {
        {"vorn", "/usr/bin/vorn", {"libusb-1.0.so", "libexpat.so", "libpng16.so"}, {"libav", "libsw", "libSDL2"}},
        {"vorn-video", modules + "vorn_video.so", {"libavcodec.so", "libavformat.so"}, {"libSDL2"}},
        {"vorn-panel", modules + "vorn_panel.so", {"libSDL2-2.0.so"}, {"libav"}},
    };
    for (const Elf& elf : elves) {
        SCOPED_TRACE(elf.file);
        ASSERT_FALSE(Deb(elf.package).empty()) << made_;
        const std::string depends = Field(elf.package, "Depends");
        const std::string unpacked = dir_->path() + "/unpacked-" + elf.package;
        ASSERT_EQ(Shell("dpkg-deb -x '" + Deb(elf.package) + "' '" + unpacked + "'").status, 0);
        const Result needed = Shell("readelf -d '" + unpacked + elf.file +
                                        "' | sed -n 's/.*Shared library: \\[\\(.*\\)\\]/\\1/p'",
                                    false);
        ASSERT_EQ(needed.status, 0);
        // Every shared library the file needs comes from a package it depends on.
        std::istringstream names(needed.output);
        std::string soname;
        std::set<std::string> all;
        while (names >> soname) {
            all.insert(soname);
            const Result owner = Shell("dpkg -S '*/x86_64-linux-gnu/" + soname + "' | head -n1 | cut -d: -f1", false);
            const std::string package = owner.output.substr(0, owner.output.find('\n'));
            ASSERT_FALSE(package.empty()) << soname;
            EXPECT_NE(depends.find(package), std::string::npos)
                << elf.file << " needs " << soname << " from " << package << ", which is not in: " << depends;
        }
        auto any = [&all](const std::string& prefix) {
            for (const std::string& name : all)
                if (name.rfind(prefix, 0) == 0) return true;
            return false;
        };
        for (const std::string& library : elf.libraries) EXPECT_TRUE(any(library)) << library << " in " << needed.output;
        for (const std::string& library : elf.never) EXPECT_FALSE(any(library)) << library << " in " << needed.output;
    }
}

// Errors and warnings fail (the test build is not hardened, so lintian's
// hardening tags, infos, are left to scripts/package-check.sh).
TEST_F(Package, LintianFindsNoErrorsOrWarnings) {
    for (const char* name : kPackages) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(Deb(name).empty()) << made_;
        const Result lintian = Shell("lintian --fail-on error,warning '" + Deb(name) + "' 2>&1 | grep -v '^running with root'");
        EXPECT_EQ(lintian.output.find("E: "), std::string::npos) << lintian.output;
        EXPECT_EQ(lintian.output.find("W: "), std::string::npos) << lintian.output;
    }
}

// The README installed in /usr/share/doc/vorn names no file of the source
// tree, and every installed file it names is in one of the packages.
TEST_F(Package, TheInstalledReadmeNamesOnlyInstalledFiles) {
    const std::string readme = std::string(VORN_SOURCE_DIR) + "/packaging/README-package.md";
    const Result text = Shell("cat '" + readme + "'");
    ASSERT_EQ(text.status, 0);
    for (const char* folder : {"scripts/", "packaging/", "docs/", "build/", "tests/", "LICENSE", "README.md"})
        EXPECT_EQ(text.output.find(folder), std::string::npos) << folder;
    std::string contents;
    for (const char* name : kPackages) {
        ASSERT_FALSE(Deb(name).empty()) << made_;
        contents += Shell("dpkg-deb -c '" + Deb(name) + "'").output;
    }
    const Result paths = Shell("grep -o '`/usr/[^` ]*`' '" + readme + "' | tr -d '`' | sort -u", false);
    ASSERT_FALSE(paths.output.empty());
    std::istringstream lines(paths.output);
    std::string path;
    while (std::getline(lines, path)) {
        const std::string expected = " ." + path + "\n";
        EXPECT_NE(contents.find(expected), std::string::npos) << path << " is in no package";
    }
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
