// The heavy libraries (FFmpeg for video files, SDL2 for the panel window)
// live in loadable modules: the program itself needs none of them, finds its
// modules beside itself or in the installed module folder (VORN_MODULE_DIR
// beside its bin folder) only, and goes on with a clear error when a module
// is missing or broken; a missing one is named with the Debian package that
// brings it.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "support/PtySession.h"
#include "support/SessionText.h"

namespace {

std::string BuildFolder() {
    const std::string binary = VORN_BINARY;
    return binary.substr(0, binary.rfind('/'));
}

// Standard output of a shell command line; empty when it failed.
std::string ShellOutput(const std::string& command) {
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return out;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    const int status = ::pclose(p);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? out : "";
}

bool Sh(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

using vorntest::Has;
using vorntest::OutputOf;

// A copy of the program at `folder`/`bin`/vorn, run there on the simulated
// board with the lines (then Q) from a pipe, in the working folder `work`.
vorntest::RunResult RunCopy(const std::string& binary, const std::string& work, const std::string& input,
                           const std::map<std::string, std::string>& env = {}) {
    vorntest::SessionOptions options;
    options.binary = binary;
    options.args = {"/cpu:0"};  // keep the test runner's CPUs, as the built vorn does in tests
    options.workDir = work;
    options.env = env;
    options.env["VORN_ADAPTER"] = "sim";
    return vorntest::RunPiped(options, input + "q\n", 60000);
}

TEST(Modules, TheProgramNeedsNoVideoOrWindowLibrary) {
    // ldd lists what the loader maps at start, directly or through others.
    const std::string libraries = ShellOutput("ldd '" + std::string(VORN_BINARY) + "'");
    ASSERT_FALSE(libraries.empty());
    for (const char* heavy : {"libavformat", "libavcodec", "libavutil", "libswscale", "libSDL2", "libX11"})
        EXPECT_FALSE(Has(libraries, heavy)) << heavy << " in:\n" << libraries;
    // The modules bring them with them.
    const std::string video = ShellOutput("ldd '" + BuildFolder() + "/vorn_video.so'");
    EXPECT_TRUE(Has(video, "libavcodec")) << video;
    const std::string panel = ShellOutput("ldd '" + BuildFolder() + "/vorn_panel.so'");
    EXPECT_TRUE(Has(panel, "libSDL2")) << panel;
}

class ModuleLookup : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Sh("cd '" + work_.path() + "' && ffmpeg -v error -y -f lavfi -i testsrc=size=8x6:rate=5 "
                       "-frames:v 3 -c:v mjpeg m.avi"));
    }
    // The program copied to `folder`/bin (made here).
    std::string CopyProgram(const std::string& folder) {
        const std::string bin = folder + "/bin";
        EXPECT_TRUE(Sh("mkdir -p '" + bin + "' && cp '" + std::string(VORN_BINARY) + "' '" + bin + "/vorn'"));
        return bin + "/vorn";
    }
    std::string ModuleFile(const char* name) const { return BuildFolder() + "/" + name; }
    // The installed module folder below `folder`.
    static std::string ModuleFolder(const std::string& folder) { return folder + "/" VORN_MODULE_DIR; }

    vorntest::TempDir install_;  // where the copies of the program live
    vorntest::TempDir work_;     // the working folder of the runs
};

constexpr const char* kLoad = "fload m.avi MEM 0 * F=1 A=ON";
constexpr const char* kLoaded = "AVI file: 8x6, 3 total frames found, codec=MJPG\n";

// No display at all: the window module, once loaded, says so itself.
const std::map<std::string, std::string> kWindowWithoutDisplay = {
    {"VORN_PANEL", "window"}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}};

TEST_F(ModuleLookup, InstalledModuleFolderBesideTheProgramsBinFolder) {
    const std::string vorn = CopyProgram(install_.path());
    const std::string modules = ModuleFolder(install_.path());
    ASSERT_TRUE(Sh("mkdir -p '" + modules + "' && cp '" + ModuleFile("vorn_video.so") + "' '" +
                   ModuleFile("vorn_panel.so") + "' '" + modules + "/'"));
    const auto run = RunCopy(vorn, work_.path(), std::string(kLoad) + "\n", kWindowWithoutDisplay);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(Has(OutputOf(run.output, kLoad), kLoaded)) << run.output;
    EXPECT_TRUE(Has(run.output, "NOTE: VORN_PANEL=window: no display (neither DISPLAY nor WAYLAND_DISPLAY is "
                                     "set); the panel window is not shown.\n"))
        << run.output;
}

TEST_F(ModuleLookup, WithoutTheWindowModuleThePanelSaysSoOnceAndGoesOn) {
    const std::string vorn = CopyProgram(install_.path());
    auto env = kWindowWithoutDisplay;
    env["VORN_PANEL"] = "window,p.png";
    env["DISPLAY"] = ":97";  // never reached: the module is not there
    const auto run = RunCopy(vorn, work_.path(), "init\nf8 0 l10 ff\nw16 0 1234\n", env);
    EXPECT_EQ(run.status, 0) << run.output;
    const std::string note = "NOTE: VORN_PANEL=window: no display (no window module: vorn_panel.so is missing "
                             "(looked in " + install_.path() + "/bin and " + ModuleFolder(install_.path()) +
                             "); it comes with the package vorn-panel); the panel window is not shown.\n";
    const std::size_t at = run.output.find(note);
    EXPECT_NE(at, std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("NOTE: VORN_PANEL", at + 1), std::string::npos) << run.output;
    EXPECT_TRUE(Has(OutputOf(run.output, "w16 0 1234"), "00000000:  1234")) << run.output;
    // The picture output goes on without the window.
    EXPECT_TRUE(Sh("test -s '" + work_.path() + "/p.png'"));
}

TEST_F(ModuleLookup, MissingOrBrokenModuleIsAClearErrorAndVornGoesOn) {
    struct Case {
        const char* what;
        const char* prepare;  // shell line run in the install folder (bin/ holds the program)
        const char* reason;   // in the error's second line
        bool missing = false;  // and so named with its package
    };
    const Case cases[] = {
        {"missing", "true", "vorn_video.so is missing (looked in ", true},
        // Never taken from the working folder (nor from the shell's search path).
        {"in the working folder only", "cp \"$MODULE\" \"$WORK/\"", "vorn_video.so is missing (looked in ", true},
        {"not a shared object", "echo junk > bin/vorn_video.so", "vorn_video.so: "},
        {"a folder", "mkdir bin/vorn_video.so", "vorn_video.so is not a regular file"},
        // An older or newer module: its table is not called.
        {"of another version",
         "printf \"const void* vorn_video_module_v1(void) { static const unsigned t[2] = {99, 8}; return t; }\" "
         "> m.c && cc -shared -fPIC -o bin/vorn_video.so m.c",
         "vorn_video.so is of another VORN version"},
        // The first copy found is the one used, broken or not.
        {"broken beside the program, sound in the module folder",
         "echo junk > bin/vorn_video.so && mkdir -p " VORN_MODULE_DIR " && cp \"$MODULE\" " VORN_MODULE_DIR "/",
         "vorn_video.so: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vorntest::TempDir install;
        const std::string vorn = CopyProgram(install.path());
        ASSERT_TRUE(Sh("cd '" + install.path() + "' && MODULE='" + ModuleFile("vorn_video.so") + "' WORK='" +
                       work_.path() + "' sh -c '" + c.prepare + "'"));
        const auto run = RunCopy(vorn, work_.path(), std::string(kLoad) + "\n" + kLoad + "\nw16 0 1234\n");
        Sh("rm -f '" + work_.path() + "/vorn_video.so'");
        EXPECT_EQ(run.status, 0) << run.output;
        const std::string out = OutputOf(run.output, kLoad);
        EXPECT_EQ(out.rfind("ERROR: VFW AVIFILE library returned error code 0x56000007.\n"
                            "       (the video service is not available: ",
                            0),
                  0u)
            << out;
        EXPECT_TRUE(Has(out, c.reason)) << out;
        const std::string package = "; it comes with the package vorn-video)\nERROR: File open 'm.avi'\n";
        if (c.missing)
            EXPECT_TRUE(Has(out, install.path() + "/bin and " + ModuleFolder(install.path()) + ")" + package)) << out;
        else
            EXPECT_FALSE(Has(out, "vorn-video")) << out;
        EXPECT_TRUE(Has(out, ")\nERROR: File open 'm.avi'\n")) << out;
        // The same answer the second time, and the session goes on.
        const std::size_t second = run.output.find("=" + std::string(kLoad) + "\n", run.output.find(kLoad) + 1);
        ASSERT_NE(second, std::string::npos) << run.output;
        EXPECT_TRUE(Has(run.output.substr(second), "0x56000007")) << run.output;
        EXPECT_TRUE(Has(OutputOf(run.output, "w16 0 1234"), "00000000:  1234")) << run.output;
    }
}

}  // namespace
