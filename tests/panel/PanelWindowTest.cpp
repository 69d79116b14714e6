// The live window on a virtual X server: its title and whole-factor size,
// and a screenshot that matches the PNG picture scaled by that factor.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "panel/PngProbe.h"
#include "support/PtySession.h"

namespace {

using paneltest::PngPixel;
using paneltest::Shell;

bool HaveTool(const char* name) { return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0; }

TEST(PanelWindow, ScreenshotMatchesThePicture) {
    if (!HaveTool("xvfb-run") || !HaveTool("import") || !HaveTool("xwininfo")) GTEST_SKIP() << "xvfb-run, import or xwininfo missing";
    vorntest::TempDir dir;
    // VORN reads its commands from a FIFO, so the screenshot is taken while it runs.
    const std::string script = std::string("set -u\ncd '") + dir.path() + "'\n" +
        "mkfifo in\n"
        "VORN_ADAPTER=sim VORN_PANEL=window,panel.png '" VORN_BINARY "' <in >out.txt 2>&1 &\n"
        "vorn=$!\n"
        "exec 3>in\n"
        "printf 'init\\nf8 0 l38400 0 0 ff\\nw8 0 ff ff ff\\nw8 3bd 00 ff 00\\nf8 38400 l3000 ff 0 0\\nset alpha 30t\\n' >&3\n"
        "name='VORN simulated panel 320x240'\n"
        "i=0\n"
        // until the PNG shows the blended PIP (blue at alpha 30 over red) and the window is there
        "until [ \"$(convert panel.png -crop 1x1+170+5 -depth 8 rgb:- 2>/dev/null | od -An -tx1 | tr -d ' \\n')\" = 870078 ] &&\n"
        "      xwininfo -name \"$name\" >/dev/null 2>&1; do\n"
        "  i=$((i+1)); [ $i -gt 100 ] && break; sleep 0.05\n"
        "done\n"
        "sleep 0.3\n"
        "xwininfo -name \"$name\" > info.txt 2>&1\n"
        "import -window \"$name\" shot.png 2>import.txt\n"
        "printf 'q\\n' >&3\n"
        "exec 3>&-\n"
        "wait $vorn\n"
        "echo \"status $?\" >> out.txt\n";
    const std::string scriptPath = dir.Write("window.sh", script);
    const std::string log = Shell("xvfb-run -a -s '-screen 0 1280x1024x24' sh '" + scriptPath + "' 2>&1");
    const std::string out = dir.Read("out.txt");
    EXPECT_NE(out.find("status 0"), std::string::npos) << out << log;
    EXPECT_EQ(out.find("NOTE: VORN_PANEL"), std::string::npos) << out;

    const std::string info = dir.Read("info.txt");
    EXPECT_NE(info.find("\"VORN simulated panel 320x240\""), std::string::npos) << info;
    EXPECT_NE(info.find("Width: 1280"), std::string::npos) << info;  // the largest whole factor: 4
    EXPECT_NE(info.find("Height: 960"), std::string::npos) << info;

    const std::string shot = dir.path() + "/shot.png", png = dir.path() + "/panel.png";
    EXPECT_EQ(PngPixel(png, 0, 0), 0xFFFFFFu);
    EXPECT_EQ(PngPixel(shot, 3, 3), 0xFFFFFFu) << dir.Read("import.txt");
    EXPECT_EQ(PngPixel(shot, 4 * 319 + 2, 4 * 239 + 2), 0xFF0000u);
    const std::string differ = Shell("convert '" + png + "' -scale 400% '" + dir.path() + "/scaled.png' && compare -metric AE '" +
                                   shot + "' '" + dir.path() + "/scaled.png' null: 2>&1");
    EXPECT_EQ(differ, "0") << "pixels that differ";
}

}  // namespace
