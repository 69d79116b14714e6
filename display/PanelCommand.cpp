/*
 * Runs the PANEL command: CmdPanel picks between the help, a layout listing made from the
 * registers alone, Save and Compare. Save and Compare share one path: they check their arguments
 * first, then ComposeReadBack reads the chip and composes the picture in host memory, and only
 * then is a picture written or compared. Each step reports through LogPrint, whose bool travels
 * back up as the command's outcome, so a caller stops at the first false.
 */
#include "display/PanelCommand.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "console/Log.h"
#include "console/OutputState.h"
#include "display/PanelReadback.h"
#include "value/Helper.h"
#include "value/Value.h"
#include "panel/PanelCompare.h"
#include "panel/PanelCompose.h"
#include "panel/PanelEffects.h"
#include "panel/PanelLayout.h"
#include "panel/PanelPng.h"
#include "platform/Files.h"
#include "platform/PngFile.h"
#include "platform/TemporaryFiles.h"

namespace display {

namespace {

// The pictures' temporary files are removed if a signal ends VORN first.
const compose::TemporaryFileGuard kGuard{platform::CreateGuardedTemporary, platform::ReleaseTemporary};

bool PanelHelp() {
    static const char* const kText[] = {
        "\n",
        " PANEL [SAVE file | COMPARE file [TOL=n] [DIFF=file]]\n",
        "\n",
        " Composes the panel as the chip scans it out, from the registers, display\n",
        " memory and look-up tables read back from the chip (on any adapter).\n",
        " (alone)     - Shows the panel size and each layer's window, start address,\n",
        "               format and rotation, the PIP alpha and key, as composed.\n",
        " SAVE        - Writes the panel picture to a PNG file; the file is replaced\n",
        "               at once (a temporary file in the same folder, then renamed).\n",
        " COMPARE     - Compares the panel picture with a PNG picture of the same\n",
        "               size. Fails when a pixel differs, printing how many pixels\n",
        "               differ, the largest difference and the box holding them.\n",
        " TOL=n       - Largest difference allowed in any channel, 0-255 (dec, def=0).\n",
        " DIFF=file   - Also writes a PNG picture of the differences: differing\n",
        "               pixels red, the others the panel faded towards white.\n",
        " $var        - COMPARE: the number of pixels that differ.\n",
        "\n",
        " Only what the picture needs is read: the layer registers, the LUT entries\n",
        " of LUT formats and the memory of the layers shown on the panel.\n",
        " Blink and fade: the picture is that of the effect's first frame, as just\n",
        " after the PIP enable register (60h) was written, on every adapter: Blink 1\n",
        " and Blink 2 show the PIP layer, Fade Out shows it at the full alpha, Fade In\n",
        " and Fade In/Out Continuous show it at alpha 0 (not at all).\n",
        "\n",
        " Examples:\n",
        "   panel                                     ' Show how the panel is composed\n",
        "   panel save now.png                        ' Save the panel picture\n",
        "   panel compare golden.png tol=2 diff=d.png ' Check the panel picture\n",
        "   $n = panel compare golden.png             ' In a script: fails on a change\n",
    };
    // The line goes through "%s", so a percent sign added to the help text would print as it is.
    for (const char* line : kText)
        if (!LogPrint(MSG_OUT, "%s", line)) return false;
    return true;
}

// A file name: a quoted text or a text variable gives its text, any other
// word is the name as typed.
std::string FileName(const char* word) {
    // The hook may be null, and a word may evaluate to something other than text; both cases fall
    // through to the word as typed, so a plain name such as now.png needs no quotes.
    Value value;
    if (console::ExpressionHook evaluate = console::GetExpressionHook(); evaluate && evaluate(word, value) && value.isText)
        return value.text;
    return word;
}

// "KEY=value" or "KEY:value" (the key ignoring case).
bool Option(const char* word, const char* key, const char** value) {
    const std::size_t n = std::strlen(key);
    // The comparison comes first, so word[n] is looked at only once the first n characters match.
    // For "tol=2" with key "TOL", n is 3, word[3] is '=' and the value starts at "2"; "tol="
    // matches too and gives an empty value, which the caller must check.
    if (CompareNoCase(word, key, n) != 0 || (word[n] != '=' && word[n] != ':')) return false;
    *value = word + n + 1;
    return true;
}

// Permission bits of a new file, as the user's mask makes them.
unsigned NewFileMode() {
    // umask can only be read by setting it, so it is set to 0 and put straight back. This happens
    // on the first call only; a later change of the mask isn't seen. A mask of 022 gives 0644.
    static const unsigned mode = [] {
        const mode_t mask = umask(0);
        umask(mask);
        return 0666u & ~static_cast<unsigned>(mask);
    }();
    return mode;
}

std::string LayerWindow(const compose::LayerLayout& l) {
    char text[96];
    std::snprintf(text, sizeof text, "(%u, %u) %u x %u", l.x, l.y, l.shownWidth, l.shownHeight);
    std::string s = text;
    // The footprint is added only when part of it was cut off: a 320 x 240 footprint with 300 x
    // 240 shown at (20, 0) gives "(20, 0) 300 x 240 (cut from 320 x 240)".
    if (l.shownWidth != l.footWidth || l.shownHeight != l.footHeight) {
        std::snprintf(text, sizeof text, " (cut from %u x %u)", l.footWidth, l.footHeight);
        s += text;
    }
    return s;
}

// A null notShown means that the layer is visible; otherwise it is the reason printed on a second
// line. The window is replaced by "off the panel" only when a reason is given and the shown width
// is 0. Rotation is held in quarter turns, so 1 prints as 90.
bool PrintLayer(const char* name, const compose::LayerLayout& l, const char* notShown) {
    const std::string window = notShown && l.shownWidth == 0 ? std::string("off the panel") : LayerWindow(l);
    if (!LogPrint(MSG_OUT, " %-5s window %s, SA %06Xh, format %u %s, rotation %u, %u x %u in memory\n", name,
                  window.c_str(), l.start, l.format, compose::FormatName(l.format), l.rotation * 90, l.width,
                  l.height))
        return false;
    return !notShown || LogPrint(MSG_OUT, "       not shown: %s\n", notShown);
}

// The order matters: a panel that isn't running is dark whatever the other flags say, and a blank
// one shows its blank colour, so inversion is mentioned only for a panel that shows its layers.
const char* PanelState(const compose::PanelLayout& p) {
    if (!p.running) return "dark (not in normal power mode, or the panel output is off)";
    if (p.blank) return p.blankWhite ? "blank (white)" : "blank (black)";
    return p.invert ? "shown, inverted" : "shown";
}

bool ShowLayout(const compose::PanelLayout& p) {
    // A panel without pixels is ordinary output here, while ComposeReadBack reports the same state
    // as an error because it has no picture to hand on.
    if (p.width == 0 || p.height == 0)
        return LogPrint(MSG_OUT, " Panel %u x %u: no pixels (HDP or VDP is 0)\n", p.width, p.height);
    if (!LogPrint(MSG_OUT, " Panel %u x %u, %s panel: %s\n", p.width, p.height, p.mono ? "monochrome" : "colour",
                  PanelState(p)))
        return false;
    const bool composed = p.running && !p.blank;
    if (!PrintLayer("MAIN", p.main, composed ? nullptr : "the panel shows no layer"))
        return false;
    // The first reason that applies wins, from the widest to the narrowest: the whole panel, the
    // window, the effect, then the alpha. It stays null when the PIP layer is visible.
    const char* pipHidden = nullptr;
    if (!composed) pipHidden = "the panel shows no layer";
    else if (p.pip.shownWidth == 0 || p.pip.shownHeight == 0) pipHidden = "its window is not on the panel";
    else if (!p.effect.shown) pipHidden = p.effectNumber == compose::EFFECT_BLANK ? "effect 0 Blank" : "hidden by the effect";
    else if (p.effect.alpha == 0) pipHidden = "alpha 0";
    if (!PrintLayer("PIP", p.pip, pipHidden)) return false;
    char key[96];
    if (!p.keyed)
        std::snprintf(key, sizeof key, "key off");
    else if (p.pip.format == compose::F_MONO8 && p.keyStored > 0xFF)
        std::snprintf(key, sizeof key, "key %06Xh, not grey: no grey pixel equals it", p.key);
    else
        std::snprintf(key, sizeof key, "key %06Xh, compared with the stored pixel %Xh", p.key, p.keyStored);
    // This range test relies on the blink and fade effects having consecutive numbers. For these
    // the printed alpha belongs to the first frame only, hence the remark.
    const bool phased = p.effectNumber >= compose::EFFECT_BLINK1 && p.effectNumber <= compose::EFFECT_FADE_CONTINUOUS;
    return LogPrint(MSG_OUT, "       alpha %u of 64 (ratio %u, effect %u %s%s), %s\n", p.effect.alpha, p.ratio,
                    p.effectNumber, compose::EffectName(p.effectNumber), phased ? ", its first frame" : "", key);
}

// Reads the chip back and composes; false (with the message) when the panel has no pixels.
bool ComposeReadBack(const char* what, compose::PanelImage* image) {
    PanelReadback readback;
    ReadPanelBack(&readback);
    compose::ComposePanel(readback.snapshot.View(), compose::kReadBackFrame, image);
    // The size is known only after the registers have been read, so this check follows the
    // composition. Callers return at once on false and never use an empty image.
    if (image->width == 0 || image->height == 0)
        return LogPrint(MSG_ERR, "ERROR: The panel has no pixels (HDP or VDP is 0): nothing to %s.\n", what);
    return true;
}

bool Save(int argc, ArgVector& argv) {
    // argc counts PANEL and SAVE as well, so exactly 3 means one file name. Both checks come
    // before the chip is read.
    if (argc < 3) return LogPrint(MSG_ERR, "ERROR: PANEL SAVE requires a file name.\n");
    if (argc > 3) return LogPrint(MSG_ERR, "ERROR: Too many arguments.\n");
    const std::string name = FileName(argv[2]);
    compose::PanelImage image;
    if (!ComposeReadBack("save", &image)) return false;
    std::string why;
    if (!compose::WritePanelPng(image, name, NewFileMode(), &why, kGuard))
        return LogPrint(MSG_ERR, "ERROR: Cannot write '%s': %s.\n", name.c_str(), why.c_str());
    return LogPrint(MSG_OUT, "Panel %u x %u saved to '%s'.\n", image.width, image.height, name.c_str());
}

// Why a PNG picture cannot be compared: no file, or no PNG; empty when it can.
std::string Unreadable(const std::string& name, uint32_t* width, uint32_t* height) {
    // Width and height are filled in only by PngReadSize, so they mean something only when the
    // returned text is empty.
    if (!platform::FileExists(name)) return "no such file";
    if (!platform::IsRegularFile(name)) return "not a regular file";
    std::string reason;
    // An empty text would tell the caller that the file is readable, so a failure without a reason
    // gets a general one.
    if (!platform::PngReadSize(name, *width, *height, reason)) return reason.empty() ? "not a PNG picture" : reason;
    return "";
}

// Works from the cheap checks to the costly ones: options, the PNG's size, the chip read, the size
// match, and last the decoding of the pixels. The difference count goes into result, and the
// command fails if it isn't 0.
bool Compare(int argc, ArgVector& argv, Value& result) {
    if (argc < 3) return LogPrint(MSG_ERR, "ERROR: PANEL COMPARE requires a file name.\n");
    const std::string name = FileName(argv[2]);
    uint32_t tolerance = 0;
    std::string diffName;
    // Options may come in either order, and a repeated one replaces the earlier: "tol=1 tol=3"
    // compares with 3.
    for (int i = 3; i < argc; ++i) {
        const char* value = nullptr;
        if (Option(argv[i], "TOL", &value)) {
            if (!*value || !ReadNumberArg(value, tolerance, 10) || tolerance > 255)
                return LogPrint(MSG_ERR, "ERROR: '%s' isn't a valid tolerance (0-255).\n", argv[i]);
        } else if (Option(argv[i], "DIFF", &value) && *value) {
            diffName = FileName(value);
        } else {
            return LogPrint(MSG_ERR, "ERROR: '%s' isn't a PANEL COMPARE option (TOL=n, DIFF=file).\n", argv[i]);
        }
    }
    uint32_t width = 0, height = 0;
    if (const std::string why = Unreadable(name, &width, &height); !why.empty())
        return LogPrint(MSG_ERR, "ERROR: Cannot read '%s': %s.\n", name.c_str(), why.c_str());

    compose::PanelImage panel;
    if (!ComposeReadBack("compare", &panel)) return false;
    if (width != panel.width || height != panel.height)
        return LogPrint(MSG_ERR, "ERROR: The panel is %u x %u, '%s' is %u x %u.\n", panel.width, panel.height,
                        name.c_str(), width, height);
    platform::PngImage golden;
    bool tooLarge = false;
    std::string why;
    // The sum is done in 64 bits so that a large picture can't wrap. Three bytes a pixel decide
    // from 6 rows up; below that 16 bytes for each pixel of one row are more: 320 x 240 gives
    // 230400, 320 x 2 gives 5120 rather than 1920.
    const uint64_t bytes = std::max<uint64_t>(uint64_t{width} * height * 3, uint64_t{width} * 16);
    if (!platform::PngRead(name, bytes, golden, tooLarge, why))
        return LogPrint(MSG_ERR, "ERROR: Cannot read '%s': %s.\n", name.c_str(), why.c_str());
    compose::PanelImage reference;
    reference.width = golden.width;
    reference.height = golden.height;
    // The pixels are moved, not copied, so golden.pixels must not be used after this.
    reference.rgb = std::move(golden.pixels);

    const compose::PanelDifference d = compose::ComparePanels(panel, reference, tolerance);
    // Set before the returns below, so the count is stored even when the command then fails.
    result.SetNumber(d.differing);
    // The picture is written before the verdict, and also when nothing differs. If writing fails,
    // the command ends there without a verdict.
    if (!diffName.empty()) {
        if (!compose::WritePanelPng(compose::DifferencePicture(panel, reference, tolerance), diffName, NewFileMode(),
                                    &why, kGuard))
            return LogPrint(MSG_ERR, "ERROR: Cannot write '%s': %s.\n", diffName.c_str(), why.c_str());
        if (!LogPrint(MSG_OUT, "Differences drawn in '%s'.\n", diffName.c_str())) return false;
    }
    // Only pixels beyond the tolerance count, so a match can still report a largest difference
    // above 0, such as 2 with tol=2.
    if (d.differing == 0)
        return LogPrint(MSG_OUT, "Panel %u x %u matches '%s' (largest difference %u, tolerance %u).\n", panel.width,
                        panel.height, name.c_str(), d.largest, tolerance);
    return LogPrint(MSG_ERR,
                    "ERROR: The panel differs from '%s': %u of %u pixels differ by more than %u, by up to %u, "
                    "from (%u, %u) to (%u, %u).\n",
                    name.c_str(), d.differing, panel.width * panel.height, tolerance, d.largest, d.left, d.top,
                    d.right, d.bottom);
}

}  // namespace

bool CmdPanel(int argc, ArgVector& argv, Value& result) {
    // The value for the help, the listing, SAVE and early errors; only Compare replaces it.
    result.SetNumber(0);
    if (argc > 1 && argv[1][0] == '?') return PanelHelp();
    if (argc == 1) {
        PanelReadback readback;
        ReadPanelRegisters(&readback);
        return ShowLayout(readback.layout);
    }
    if (EqualNoCase(argv[1], "SAVE")) return Save(argc, argv);
    if (EqualNoCase(argv[1], "COMPARE")) return Compare(argc, argv, result);
    return LogPrint(MSG_ERR, "ERROR: '%s' isn't a PANEL command (SAVE or COMPARE).\n", argv[1]);
}

}  // namespace display
