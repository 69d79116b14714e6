// The live window on a virtual X server: its title and whole-factor size,
// a screenshot that matches the PNG picture scaled by that factor, and
// closing it, after which VORN goes on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "panel/PngProbe.h"
#include "support/PtySession.h"

namespace {

using paneltest::PngPixel;
using paneltest::Shell;

// Sends WM_DELETE_WINDOW to the window given by its id, through libX11.
const char* const kCloseWindow = R"PY(import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]
class Event(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(Event)]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
d = x.XOpenDisplay(None)
window = int(sys.argv[1], 0)
e = Event()
e.xclient.type = 33
e.xclient.window = window
e.xclient.message_type = x.XInternAtom(d, b"WM_PROTOCOLS", 0)
e.xclient.format = 32
e.xclient.data[0] = x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
x.XSendEvent(d, window, 0, 0, ctypes.byref(e))
x.XSync(d, 0)
print("sent")
)PY";

// Destroys the window given by its id, as any other X client may.
const char* const kDestroyWindow = R"PY(import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
d = x.XOpenDisplay(None)
x.XDestroyWindow(d, int(sys.argv[1], 0))
x.XSync(d, 0)
print("destroyed")
)PY";

bool HaveTool(const char* name) { return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0; }

TEST(PanelWindow, ScreenshotMatchesThePictureAndClosingLeavesVornRunning) {
    if (!HaveTool("xvfb-run") || !HaveTool("import") || !HaveTool("xwininfo") || !HaveTool("python3"))
        GTEST_SKIP() << "xvfb-run, import, xwininfo or python3 missing";
    vorntest::TempDir dir;
    // VORN reads its commands from a FIFO, so the screenshot is taken while it runs.
    const std::string script = std::string("set -u\ncd '") + dir.path() + "'\n" +
        "mkfifo in\n"
        // In a sanitizer build: the display libraries (D-Bus, X extensions SDL loads and
        // unloads) keep allocations of their own to the end; VORN's are checked elsewhere.
        "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" \\\n"
        "VORN_ADAPTER=sim VORN_PANEL=window,panel.png '" VORN_BINARY "' <in >out.txt 2>&1 &\n"
        "vorn=$!\n"
        "exec 3>in\n"
        "printf 'init\\nf8 0 l38400 0 0 ff\\nw8 0 ff ff ff\\nw8 3bd 00 ff 00\\nf8 38400 l3000 ff 0 0\\nset alpha 30t\\n' >&3\n"
        "name='VORN simulated panel 320x240'\n"
        "i=0\n"
        // until the PNG shows the blended PIP (blue at alpha 30 over red) and the window is there
        "until [ \"$(convert panel.png -crop 1x1+170+5 -depth 8 rgb:- 2>/dev/null | od -An -tx1 | tr -d ' \\n')\" = 870078 ] &&\n"
        "      xwininfo -name \"$name\" >/dev/null 2>&1; do\n"
        "  i=$((i+1)); [ $i -gt 600 ] && break; sleep 0.05\n"
        "done\n"
        "xwininfo -name \"$name\" > info.txt 2>&1\n"
        // The window may show the frame a little after the PNG has it: take
        // screenshots until one shows the blended PIP too (a loaded machine
        // is slow, so the limits are wide; both loops end as soon as they can).
        "i=0\n"
        "until import -window \"$name\" shot.png 2>import.txt &&\n"
        "      [ \"$(convert shot.png -crop 1x1+682+22 -depth 8 rgb:- 2>/dev/null | od -An -tx1 | tr -d ' \\n')\" = 870078 ]; do\n"
        "  i=$((i+1)); [ $i -gt 150 ] && break; sleep 0.1\n"
        "done\n"
        "cp panel.png shown.png\n"
        // A narrower panel: the window follows with its title and size.
        "printf 'set hdp 160t\\n' >&3\n"
        "name='VORN simulated panel 160x240'\n"
        "i=0\n"
        "until xwininfo -name \"$name\" >/dev/null 2>&1; do\n"
        "  i=$((i+1)); [ $i -gt 600 ] && break; sleep 0.05\n"
        "done\n"
        "sleep 0.2\n"
        "xwininfo -name \"$name\" > resized.txt 2>&1\n"
        // Close the window as a window manager asks a client to, then go on.
        "id=$(xwininfo -name \"$name\" | awk '/Window id:/ {print $4}')\n"
        "python3 close.py \"$id\" > close.txt 2>&1\n"
        "printf 'f8 0 l25800 0 ff 0\\n' >&3\n"
        "i=0\n"
        "until [ \"$(convert panel.png -crop 1x1+0+0 -depth 8 rgb:- 2>/dev/null | od -An -tx1 | tr -d ' \\n')\" = 00ff00 ]; do\n"
        "  i=$((i+1)); [ $i -gt 600 ] && break; sleep 0.05\n"
        "done\n"
        "xwininfo -name \"$name\" > after.txt 2>&1\n"
        "printf 'q\\n' >&3\n"
        "exec 3>&-\n"
        "wait $vorn\n"
        "echo \"status $?\" >> out.txt\n";
    const std::string scriptPath = dir.Write("window.sh", script);
    dir.Write("close.py", kCloseWindow);
    const std::string log = Shell("xvfb-run -a -s '-screen 0 1280x1024x24' sh '" + scriptPath + "' 2>&1");
    const std::string out = dir.Read("out.txt");
    EXPECT_NE(out.find("status 0"), std::string::npos) << out << log;
    EXPECT_EQ(out.find("NOTE: VORN_PANEL"), std::string::npos) << out;

    const std::string info = dir.Read("info.txt");
    EXPECT_NE(info.find("\"VORN simulated panel 320x240\""), std::string::npos) << info;
    EXPECT_NE(info.find("Width: 1280"), std::string::npos) << info;  // the largest whole factor: 4
    EXPECT_NE(info.find("Height: 960"), std::string::npos) << info;

    const std::string shot = dir.path() + "/shot.png", shown = dir.path() + "/shown.png";
    const std::string png = dir.path() + "/panel.png";
    EXPECT_EQ(PngPixel(shown, 0, 0), 0xFFFFFFu);
    EXPECT_EQ(PngPixel(shot, 3, 3), 0xFFFFFFu) << dir.Read("import.txt");
    EXPECT_EQ(PngPixel(shot, 4 * 319 + 2, 4 * 239 + 2), 0xFF0000u);
    const std::string differ = Shell("convert '" + shown + "' -scale 400% '" + dir.path() + "/scaled.png' && compare -metric AE '" +
                                   shot + "' '" + dir.path() + "/scaled.png' null: 2>&1");
    EXPECT_EQ(differ, "0") << "pixels that differ";

    const std::string resized = dir.Read("resized.txt");
    EXPECT_NE(resized.find("Width: 640"), std::string::npos) << resized;  // 160 x 240, still by 4
    EXPECT_NE(resized.find("Height: 960"), std::string::npos) << resized;

    // Closed, the window is gone for good and VORN went on.
    EXPECT_EQ(dir.Read("close.txt"), "sent\n");
    EXPECT_NE(dir.Read("after.txt").find("No window with name"), std::string::npos) << dir.Read("after.txt");
    EXPECT_EQ(PngPixel(png, 0, 0), 0x00FF00u) << out;
}

TEST(PanelWindow, LosingTheDisplayLeavesVornRunning) {
    if (!HaveTool("Xvfb")) GTEST_SKIP() << "Xvfb missing";
    vorntest::TempDir dir;
    // An X server of our own, ended while VORN shows its window.
    const std::string script = std::string("set -u\ncd '") + dir.path() + "'\n" +
        "mkfifo in\n"
        "Xvfb -displayfd 5 -screen 0 640x480x24 5>display.txt >/dev/null 2>&1 &\n"
        "x=$!\n"
        "i=0; until [ -s display.txt ]; do i=$((i+1)); [ $i -gt 600 ] && break; sleep 0.05; done\n"
        "export DISPLAY=:$(cat display.txt)\n"
        "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" \\\n"
        "VORN_ADAPTER=sim VORN_PANEL=window,panel.png '" VORN_BINARY "' <in >out.txt 2>&1 &\n"
        "vorn=$!\n"
        "exec 3>in\n"
        "printf 'init\\n' >&3\n"
        "i=0; until xwininfo -name 'VORN simulated panel 320x240' >/dev/null 2>&1; do\n"
        "  i=$((i+1)); [ $i -gt 600 ] && break; sleep 0.05\n"
        "done\n"
        "kill $x; wait $x\n"
        "sleep 0.3\n"
        "printf 'w8 0 0 0 ff\\nx 40\\n' >&3\n"
        "sleep 0.3\n"
        "printf 'q\\n' >&3\n"
        "exec 3>&-\n"
        "wait $vorn\n"
        "echo \"status $?\" >> out.txt\n";
    const std::string log = Shell("timeout 90 sh '" + dir.Write("lost.sh", script) + "' 2>&1");
    const std::string out = dir.Read("out.txt");
    EXPECT_NE(out.find("=x 40\n[40] > 0000"), std::string::npos) << out << log;
    EXPECT_NE(out.find("status 0"), std::string::npos) << out << log;
    const std::string note = "NOTE: VORN_PANEL=window: the display has gone; the panel is no longer shown.\n";
    EXPECT_NE(out.find(note), std::string::npos) << out;
    EXPECT_EQ(out.find(note, out.find(note) + 1), std::string::npos) << "told once";
    EXPECT_EQ(PngPixel(dir.path() + "/panel.png", 0, 0), 0xFF0000u) << "the last picture at the end";
}

// Another client destroys the window: the X error that follows closes the
// window with one note, and VORN goes on (the panel thread never ends it).
TEST(PanelWindow, AWindowDestroyedByAnotherClientLeavesVornRunning) {
    if (!HaveTool("Xvfb") || !HaveTool("xwininfo") || !HaveTool("python3"))
        GTEST_SKIP() << "Xvfb, xwininfo or python3 missing";
    vorntest::TempDir dir;
    dir.Write("destroy.py", kDestroyWindow);
    const std::string script = std::string("set -u\ncd '") + dir.path() + "'\n" +
        "mkfifo in\n"
        "Xvfb -displayfd 5 -screen 0 640x480x24 5>display.txt >/dev/null 2>&1 &\n"
        "x=$!\n"
        "i=0; until [ -s display.txt ]; do i=$((i+1)); [ $i -gt 600 ] && break; sleep 0.05; done\n"
        "export DISPLAY=:$(cat display.txt)\n"
        "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" \\\n"
        "VORN_ADAPTER=sim VORN_PANEL=window,panel.png '" VORN_BINARY "' <in >out.txt 2>&1 &\n"
        "vorn=$!\n"
        "exec 3>in\n"
        "printf 'init\\n' >&3\n"
        "name='VORN simulated panel 320x240'\n"
        "i=0; until xwininfo -name \"$name\" >/dev/null 2>&1; do\n"
        "  i=$((i+1)); [ $i -gt 600 ] && break; sleep 0.05\n"
        "done\n"
        "id=$(xwininfo -name \"$name\" | awk '/Window id:/ {print $4}')\n"
        "python3 destroy.py \"$id\" > destroy.txt 2>&1\n"
        // New pictures for the window that is gone, then commands that must still run.
        "for c in 0 40 80 c0 ff; do printf 'f8 0 l38400 %s 0 ff\\n' $c >&3; sleep 0.1; done\n"
        "printf 'x 40\\n' >&3\n"
        "sleep 0.3\n"
        "printf 'q\\n' >&3\n"
        "exec 3>&-\n"
        "wait $vorn\n"
        "echo \"status $?\" >> out.txt\n"
        "kill $x; wait $x\n";
    const std::string log = Shell("timeout 90 sh '" + dir.Write("destroyed.sh", script) + "' 2>&1");
    const std::string out = dir.Read("out.txt");
    EXPECT_EQ(dir.Read("destroy.txt"), "destroyed\n") << log;
    EXPECT_NE(out.find("=x 40\n[40] > 0000"), std::string::npos) << out << log;
    EXPECT_NE(out.find("status 0"), std::string::npos) << out << log;
    const std::string note = "NOTE: VORN_PANEL=window: the window has gone (X error); the panel is no longer shown.\n";
    EXPECT_NE(out.find(note), std::string::npos) << out;
    EXPECT_EQ(out.find(note, out.find(note) + 1), std::string::npos) << "told once";
    EXPECT_EQ(PngPixel(dir.path() + "/panel.png", 0, 0), 0xFF00FFu) << "the picture goes on";
}

}  // namespace
