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

// Waits, with a time limit, for what the test needs next, woken by the events
// that can bring it: "window NAME SECONDS [WIDTH]" until a window of that
// title (and width) exists (X events: windows created, renamed, resized);
// "png FILE X Y RRGGBB SECONDS" until the picture shows that colour there
// (inotify: a file written or moved into its folder); "shot NAME X Y RRGGBB
// OUT SECONDS" takes screenshots of the window into OUT until one shows the
// colour (no event tells when a window's pixels change). Exit status 0 when
// it came, 1 when the time ran out.
const char* const kWaitFor = R"PY(import ctypes, os, select, subprocess, sys, time
def pixel(path, x, y):
    r = subprocess.run(["convert", path, "-crop", "1x1+%d+%d" % (x, y), "-depth", "8", "rgb:-"],
                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    return r.stdout.hex() if r.returncode == 0 else None
def wait_png(path, x, y, rgb, end):
    libc = ctypes.CDLL(None, use_errno=True)
    fd = libc.inotify_init1(os.O_NONBLOCK)
    libc.inotify_add_watch(fd, os.path.dirname(os.path.abspath(path)).encode(), 0x8 | 0x80)  # close-write, moved-to
    while pixel(path, x, y) != rgb:
        left = end - time.monotonic()
        if left <= 0: return False
        if select.select([fd], [], [], left)[0]:
            try: os.read(fd, 65536)
            except BlockingIOError: pass
    return True
X = ctypes.cdll.LoadLibrary("libX11.so.6")
W = ctypes.c_ulong
X.XOpenDisplay.restype = ctypes.c_void_p
X.XOpenDisplay.argtypes = [ctypes.c_char_p]
X.XDefaultRootWindow.restype = W
X.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
X.XSelectInput.argtypes = [ctypes.c_void_p, W, ctypes.c_long]
X.XQueryTree.argtypes = [ctypes.c_void_p, W, ctypes.POINTER(W), ctypes.POINTER(W),
                         ctypes.POINTER(ctypes.POINTER(W)), ctypes.POINTER(ctypes.c_uint)]
X.XFetchName.argtypes = [ctypes.c_void_p, W, ctypes.POINTER(ctypes.c_void_p)]
X.XGetWindowAttributes.argtypes = [ctypes.c_void_p, W, ctypes.c_void_p]
X.XFree.argtypes = [ctypes.c_void_p]
X.XConnectionNumber.argtypes = [ctypes.c_void_p]
X.XPending.argtypes = [ctypes.c_void_p]
X.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
ignore = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
X.XSetErrorHandler(ignore)  # a window may go while we look at it
def below(d, w):
    r, p, kids, n = W(), W(), ctypes.POINTER(W)(), ctypes.c_uint()
    if not X.XQueryTree(d, w, ctypes.byref(r), ctypes.byref(p), ctypes.byref(kids), ctypes.byref(n)): return []
    found = [kids[i] for i in range(n.value)]
    if kids: X.XFree(kids)
    return found + [k for c in found for k in below(d, c)]
def there(d, root, name, width):
    for w in below(d, root):
        X.XSelectInput(d, w, (1 << 22) | (1 << 17))  # property changes, structure
        text = ctypes.c_void_p()
        if not X.XFetchName(d, w, ctypes.byref(text)) or not text.value: continue
        title = ctypes.string_at(text.value).decode(errors="replace")
        X.XFree(text)
        if title != name: continue
        attributes = (ctypes.c_char * 512)()
        if width is None or (X.XGetWindowAttributes(d, w, attributes) and
                             int.from_bytes(attributes[8:12], "little", signed=True) == width): return True
    return False
def wait_window(name, width, end):
    d = X.XOpenDisplay(None)
    if not d: return False
    root = X.XDefaultRootWindow(d)
    X.XSelectInput(d, root, 1 << 19)  # windows below it created, changed, gone
    event = (ctypes.c_char * 512)()
    while not there(d, root, name, width):
        left = end - time.monotonic()
        if left <= 0: return False
        if not X.XPending(d): select.select([X.XConnectionNumber(d)], [], [], left)
        while X.XPending(d): X.XNextEvent(d, event)
    return True
def wait_shot(name, x, y, rgb, out, end):
    while True:
        with open("import.txt", "w") as log: taken = subprocess.run(["import", "-window", name, out], stderr=log)
        if taken.returncode == 0 and \
           pixel(out, x, y) == rgb: return True
        if time.monotonic() >= end: return False
        time.sleep(0.1)
a = sys.argv
if a[1] == "window": ok = wait_window(a[2], int(a[4]) if len(a) > 4 else None, time.monotonic() + float(a[3]))
elif a[1] == "png": ok = wait_png(a[2], int(a[3]), int(a[4]), a[5], time.monotonic() + float(a[6]))
else: ok = wait_shot(a[2], int(a[3]), int(a[4]), a[5], a[6], time.monotonic() + float(a[7]))
sys.exit(0 if ok else 1)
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
        // until the PNG shows the blended PIP (blue at alpha 30 over red) and the window is there
        "python3 wait.py png panel.png 170 5 870078 30 && python3 wait.py window \"$name\" 30\n"
        "xwininfo -name \"$name\" > info.txt 2>&1\n"
        // The window may show the frame a little after the PNG has it: take
        // screenshots until one shows the blended PIP too.
        "python3 wait.py shot \"$name\" 682 22 870078 shot.png 30\n"
        "cp panel.png shown.png\n"
        // A narrower panel: the window follows with its title and size.
        "printf 'set hdp 160t\\n' >&3\n"
        "name='VORN simulated panel 160x240'\n"
        "python3 wait.py window \"$name\" 30 640\n"
        "xwininfo -name \"$name\" > resized.txt 2>&1\n"
        // Close the window as a window manager asks a client to, then go on.
        "id=$(xwininfo -name \"$name\" | awk '/Window id:/ {print $4}')\n"
        "python3 close.py \"$id\" > close.txt 2>&1\n"
        "printf 'f8 0 l25800 0 ff 0\\n' >&3\n"
        "python3 wait.py png panel.png 0 0 00ff00 30\n"
        "xwininfo -name \"$name\" > after.txt 2>&1\n"
        "printf 'q\\n' >&3\n"
        "exec 3>&-\n"
        "wait $vorn\n"
        "echo \"status $?\" >> out.txt\n";
    const std::string scriptPath = dir.Write("window.sh", script);
    dir.Write("close.py", kCloseWindow);
    dir.Write("wait.py", kWaitFor);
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

// The start of a shell script that runs an X server of its own ($x) and
// VORN ($vorn) with the panel window and panel.png, its input on fd 3, and
// types INIT.
std::string WindowSessionStart(const vorntest::TempDir& dir) {
    return std::string("set -u\ncd '") + dir.path() + "'\n" +
        "mkfifo in\n"
        "Xvfb -displayfd 5 -screen 0 640x480x24 5>display.txt >/dev/null 2>&1 &\n"
        "x=$!\n"
        "i=0; until [ -s display.txt ]; do i=$((i+1)); [ $i -gt 600 ] && break; sleep 0.05; done\n"
        "export DISPLAY=:$(cat display.txt)\n"
        "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" \\\n"
        "VORN_ADAPTER=sim VORN_PANEL=window,panel.png '" VORN_BINARY "' <in >out.txt 2>&1 &\n"
        "vorn=$!\n"
        "exec 3>in\n"
        "printf 'init\\n' >&3\n";
}

TEST(PanelWindow, LosingTheDisplayLeavesVornRunning) {
    if (!HaveTool("Xvfb")) GTEST_SKIP() << "Xvfb missing";
    vorntest::TempDir dir;
    // An X server of our own, ended while VORN shows its window.
    const std::string script = WindowSessionStart(dir) +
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
    const std::string script = WindowSessionStart(dir) +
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
