/*
 * Shows and changes window settings held by the chip, for a main layer and a PIP layer. CmdWin
 * either prints (help, a table, or command lines that can be entered again) or parses its
 * arguments and writes the result. Parsing only collects values in a WinChanges; WriteChanges
 * passes them to the chip in one go after every argument has been accepted, so a rejected command
 * line changes no setting. A LayerKeys table gives the feature names of one layer, which lets both
 * layers share the code for reading and writing.
 */
#include "display/WinCommand.h"

#include <cstring>
#include <iterator>

#include "chipdef/ChipDef.h"
#include "console/Log.h"
#include "value/Helper.h"

namespace display {

namespace {

// One option of the command line: a value seen, and the value.
struct Setting {
    // Set only once a value has been accepted. It tells an absent option from one whose value is
    // 0: SA=0 must be written, a missing SA must not.
    bool given = false;
    uint32_t value = 0;
};

// What one command line asks for, collected before the chip is written. A repeated option
// overwrites the earlier value. The layer is applied only at the end, so "sa=100 pip" and "pip
// sa=100" mean the same.
struct WinChanges {
    bool pip = false;  // the layer: MAIN (default) or PIP, the last one given wins
    Setting saddr, trans, format, rot, width, height, x, y, period, effect, alpha, key;
};

// The feature names of one layer.
struct LayerKeys {
    // Feature names as ChipDef looks them up. The main layer's width and height names are used for
    // reading only; WriteChanges sets a size for PIP alone.
    const char* saddr;
    const char* format;
    const char* rot;
    const char* width;
    const char* height;
};
constexpr LayerKeys kMainKeys = {"saddr", "format", "rot", "width", "height"};
constexpr LayerKeys kPipKeys = {"pipsaddr", "pipformat", "piprot", "pipwidth", "pipheight"};

// Prints the usage text, with `word` as the command name in the syntax line. The first LogPrint
// that returns false ends the output and becomes the result, as in the other printing functions
// here.
bool WinHelp(const char* word) {
    static const char* const kText[] = {
        "\n",
        " Sets up a window in display memory.\n",
        " MAIN|PIP    - Specify Main (default) or PIP window.\n",
        " F=n         - Color format.\n",
        "                [0] RGB 888                       [4] RGB 888 + LUT\n",
        "                [1] RGB 565                       [5] RGB 565 + LUT\n",
        "                [2] 8-bit Mono                    [6] RGB 332 + LUT\n",
        " SA=addr     - Start address (hex).\n",
        " R=degrees   - Rotation 0,90,180,270 (dec).\n",
        " W=n         - Width of PIP window (dec).\n",
        " H=n         - Height of PIP window (dec).\n",
        " X=n         - X start position for PIP window (dec).\n",
        " Y=n         - Y start position for PIP window (dec).\n",
        " FR=n        - Blink/Fade Period 0-127 (dec).\n",
        " FT=n        - Blink/Fade Effect.\n",
        "                [0] Blank                         [4] Fade Out\n",
        "                [1] Normal                        [5] Fade In\n",
        "                [2] Blink 1                       [6] Fade In/Out Continuous\n",
        "                [3] Blink 2\n",
        " AL=n        - Alpha blending ratio 0-64 (dec).\n",
        " TR=on|off   - Transparency enable (def=OFF).\n",
        " TC=hhhhhh   - Transparency key color (RGB888 hex).\n",
        " V           - Verbose current window settings in win cmd format.\n",
        "\n",
        " Examples:\n",
        "   win PIP r=90 f=1 w=160 h=120 x=0 y=0      ' Set PIP window\n",
        "   win f=1                                   ' Set MAIN format only\n",
        "   win                                       ' Dump current window settings\n",
        "   win v                                     ' Dump settings in win cmd format\n",
        " Notes:\n",
        "   1. A window register will only be accesed if the user specifies a\n",
        "      parameter in the command line that is associated with that register.\n",
    };
    if (!LogPrint(MSG_OUT, "\n") ||
        !LogPrint(MSG_OUT, " %s [MAIN|PIP] [SA=addr] [F=n] [W=n] [H=n] [X=n] [Y=n] [..]\n", word))
        return false;
    // The lines go through "%s" so that a percent sign added to the text would not be taken as a
    // format.
    for (const char* line : kText)
        if (!LogPrint(MSG_OUT, "%s", line)) return false;
    return true;
}

// The window settings of one layer as the chip holds them.
struct LayerView {
    // rotation is in degrees here, unlike WinChanges::rot, which holds quarter turns.
    uint32_t saddr, width, height, format, rotation;
};
// Reads one layer's features through its name table. The rotation feature counts quarter turns, so
// a raw value of 3 becomes 3 * 90 = 270 degrees, the reverse of the division in ParseOption.
LayerView ReadLayer(ChipDef& chip, const LayerKeys& keys) {
    return {chip.GetValue(keys.saddr), chip.GetValue(keys.width), chip.GetValue(keys.height),
            chip.GetValue(keys.format), chip.GetRawValue(keys.rot) * 90};
}

// Prints one row per layer and then the legend. Position, blink, alpha and transparency have one
// setting each rather than one per layer, so they appear only at the end of the PIP row.
bool PrintTable(ChipDef& chip) {
    const LayerView main = ReadLayer(chip, kMainKeys);
    const LayerView pip = ReadLayer(chip, kPipKeys);
    static const char* const kLegend[] = {
        "\tSADDR    = Start Address\n",
        "\tW,H      = Window Width & Height\n",
        "\tF        = Color Format\n",
        "\tRot      = Rotation\n",
        "\tXPos,YPos= Output Window X & Y Start Position\n",
        "\tFR       = Blink/Fade Period\n",
        "\tFT       = Blink/Fade Effect\n",
        "\tAL       = Alpha Blending Ratio\n",
        "\tTR       = Transparency Enable\n",
        "\tTColor   = Transparency Key Color\n",
        "\tNote: The values displayed are the current register settings.\n",
    };
    // Prints the columns both rows have in common. The casts match the arguments to %d, as the
    // fields are unsigned.
    auto layer = [](const LayerView& v) {
        return LogPrint(MSG_OUT, " %06xh %4d %4d %d %3d ", v.saddr, static_cast<int>(v.width),
                        static_cast<int>(v.height), static_cast<int>(v.format), static_cast<int>(v.rotation));
    };
    if (!LogPrint(MSG_OUT, "       SAddr    W    H  F Rot XPos YPos  FR FT  AL TR TColor\n") ||
        !LogPrint(MSG_OUT, " Main") || !layer(main) || !LogPrint(MSG_OUT, "\n") || !LogPrint(MSG_OUT, "  PIP") ||
        !layer(pip) ||
        !LogPrint(MSG_OUT, "%4d %4d %3d  %d %3d", static_cast<int>(chip.GetValue("pipx")),
                  static_cast<int>(chip.GetValue("pipy")), static_cast<int>(chip.GetValue("blinkperiod")),
                  static_cast<int>(chip.GetValue("blinkeffect")), static_cast<int>(chip.GetValue("alpha"))) ||
        !LogPrint(MSG_OUT, "  %s ", chip.GetValue("trans") ? "Y" : "N") ||
        !LogPrint(MSG_OUT, "%02X%02X%02X ", chip.GetValue("keyr") & 0xFF, chip.GetValue("keyg") & 0xFF,
                  chip.GetValue("keyb") & 0xFF) ||
        !LogPrint(MSG_OUT, "\n") || !LogPrint(MSG_OUT, "\n"))
        return false;
    for (const char* line : kLegend)
        if (!LogPrint(MSG_OUT, "%s", line)) return false;
    return true;
}

// Prints the settings in the syntax ParseOption reads: SA and TC in hex, the other numbers in
// decimal, R in degrees. The MAIN line leaves out W and H because WriteChanges ignores them for
// that layer. A new option needs adding here too, or the printed commands will not restore it.
bool PrintAsCommands(ChipDef& chip) {
    const LayerView main = ReadLayer(chip, kMainKeys);
    const LayerView pip = ReadLayer(chip, kPipKeys);
    return LogPrint(MSG_OUT, "win %s SA=%x F=%d R=%d\n", "MAIN", main.saddr, static_cast<int>(main.format),
                    static_cast<int>(main.rotation)) &&
           LogPrint(MSG_OUT, "win %s SA=%x W=%d H=%d F=%d R=%d X=%d Y=%d ", "PIP", pip.saddr,
                    static_cast<int>(pip.width), static_cast<int>(pip.height), static_cast<int>(pip.format),
                    static_cast<int>(pip.rotation), static_cast<int>(chip.GetValue("pipx")),
                    static_cast<int>(chip.GetValue("pipy"))) &&
           LogPrint(MSG_OUT, "FR=%d FT=%d AL=%d ", static_cast<int>(chip.GetValue("blinkperiod")),
                    static_cast<int>(chip.GetValue("blinkeffect")), static_cast<int>(chip.GetValue("alpha"))) &&
           LogPrint(MSG_OUT, "TR=%s TC=%02X%02X%02X \n", chip.GetValue("trans") ? "on" : "off",
                    chip.GetValue("keyr") & 0xFF, chip.GetValue("keyg") & 0xFF, chip.GetValue("keyb") & 0xFF) &&
           LogPrint(MSG_OUT, "\n");
}

// When `arg` is `key` followed by ':' or '=' (ignoring case), the value after it.
const char* OptionValue(const char* arg, const char* key) {
    // The separator must follow the key directly, which keeps keys with a common start apart:
    // "fr=5" does not match "f", since its second character is 'r'. So "f" can be tested before
    // "fr" and "ft".
    const std::size_t n = std::strlen(key);
    if (CompareNoCase(arg, key, n) != 0 || (arg[n] != '=' && arg[n] != ':')) return nullptr;
    return arg + n + 1;
}

// A number in `radix` (literal or expression) within `max`; an empty value is none.
bool ReadValue(const char* text, int radix, uint32_t max, uint32_t& value) {
    // Parses into a local, so `value` is left alone when the text is empty, unreadable or above
    // `max`. The limit itself is allowed: AL=64 passes, AL=65 does not.
    uint32_t v = 0;
    if (!*text || !ReadNumberArg(text, v, radix) || v > max) return false;
    value = v;
    return true;
}

// Options in their test order. False after a value error (printed).
bool ParseOption(ChipDef& chip, const char* arg, WinChanges& c, bool& unknown) {
    // Prints the whole argument, not just its value. LogPrint's result becomes ParseOption's, so
    // the loop in CmdWin stops on an error only because that result is false.
    auto fail = [arg](const char* message) { return LogPrint(MSG_ERR, message, arg); };
    const char* v;
    if ((v = OptionValue(arg, "sa"))) {
        // Both layers' start addresses have the same range.
        if (!ReadValue(v, 16, chip.GetMax("saddr"), c.saddr.value)) return fail("ERROR: '%s' isn't a valid address.\n");
        c.saddr.given = true;
    } else if ((v = OptionValue(arg, "tr"))) {
        if (EqualNoCase(v, "on")) c.trans.value = 1;
        else if (EqualNoCase(v, "off")) c.trans.value = 0;
        else return fail("ERROR: '%s' isn't valid.\n");
        c.trans.given = true;
    } else if ((v = OptionValue(arg, "f"))) {
        // Formats run from 0 to 6 without 3, as in the help text. A 3 does reach c.format.value,
        // but `given` stays false, so it is never written.
        if (!ReadValue(v, 10, 6, c.format.value) || c.format.value == 3)
            return fail("ERROR: '%s' isn't a color format.\n");
        c.format.given = true;
    } else if ((v = OptionValue(arg, "r"))) {
        uint32_t degrees = 0;
        // Only 0, 90, 180 and 270 pass. The chip gets the number of quarter turns, so R=180 is
        // stored as 180 / 90 = 2, while R=45 fails the remainder test.
        if (!ReadValue(v, 10, 270, degrees) || degrees % 90 != 0) return fail("ERROR: '%s' isn't a valid rotation.\n");
        c.rot = {true, degrees / 90};
    } else if ((v = OptionValue(arg, "w"))) {
        if (!ReadValue(v, 10, 1023, c.width.value)) return fail("ERROR: '%s' isn't a valid width.\n");
        c.width.given = true;
    } else if ((v = OptionValue(arg, "h"))) {
        if (!ReadValue(v, 10, 1023, c.height.value)) return fail("ERROR: '%s' isn't a valid height.\n");
        c.height.given = true;
    } else if ((v = OptionValue(arg, "x"))) {
        if (!ReadValue(v, 10, 1023, c.x.value)) return fail("ERROR: '%s' isn't a valid start position.\n");
        c.x.given = true;
    } else if ((v = OptionValue(arg, "y"))) {
        if (!ReadValue(v, 10, 1023, c.y.value)) return fail("ERROR: '%s' isn't a valid start position.\n");
        c.y.given = true;
    } else if ((v = OptionValue(arg, "fr"))) {
        if (!ReadValue(v, 10, 127, c.period.value)) return fail("ERROR: '%s' isn't a valid blink/fade period.\n");
        c.period.given = true;
    } else if ((v = OptionValue(arg, "ft"))) {
        if (!ReadValue(v, 10, 6, c.effect.value)) return fail("ERROR: '%s' isn't a valid blink/fade effect.\n");
        c.effect.given = true;
    } else if ((v = OptionValue(arg, "al"))) {
        if (!ReadValue(v, 10, 64, c.alpha.value)) return fail("ERROR: '%s' isn't a valid alpha.\n");
        c.alpha.given = true;
    } else if ((v = OptionValue(arg, "tc"))) {
        if (!ReadValue(v, 16, 0xFFFFFF, c.key.value)) return fail("ERROR: '%s' isn't a valid color.\n");
        c.key.given = true;
    } else if (EqualNoCase(arg, "main")) {
        c.pip = false;
    } else if (EqualNoCase(arg, "pip")) {
        c.pip = true;
    } else {
        // Not an error yet: parsing goes on, so a bad value later in the line is reported in
        // preference to this.
        unknown = true;
    }
    return true;
}

// Only the features of the options given, in this order.
void WriteChanges(ChipDef& chip, const WinChanges& c) {
    // Only format, rotation and start address follow the chosen layer. The features named directly
    // below are the same for both, so X=10 moves the PIP window even without the word PIP.
    const LayerKeys& keys = c.pip ? kPipKeys : kMainKeys;
    if (c.key.given) {
        // Splits RRGGBB into one feature per colour: TC=FF8040 gives keyr FFh, keyg 80h and keyb
        // 40h.
        chip.SetRawValue("keyr", c.key.value >> 16 & 0xFF);
        chip.SetRawValue("keyg", c.key.value >> 8 & 0xFF);
        chip.SetRawValue("keyb", c.key.value & 0xFF);
    }
    if (c.format.given) chip.SetRawValue(keys.format, c.format.value);
    if (c.rot.given) chip.SetRawValue(keys.rot, c.rot.value);
    if (c.saddr.given) chip.SetRawValue(keys.saddr, c.saddr.value);
    if (c.trans.given) chip.SetRawValue("trans", c.trans.value);
    if (c.width.given && c.pip) chip.SetRawValue("pipwidth", c.width.value);    // the main layer's size follows the panel
    if (c.height.given && c.pip) chip.SetRawValue("pipheight", c.height.value);
    if (c.effect.given) chip.SetRawValue("blinkeffect", c.effect.value);
    if (c.period.given) chip.SetRawValue("blinkperiod", c.period.value);
    if (c.alpha.given) chip.SetRawValue("alpha", c.alpha.value);
    if (c.x.given) chip.SetRawValue("pipx", c.x.value);
    if (c.y.given) chip.SetRawValue("pipy", c.y.value);
}

}  // namespace

// The printing forms are recognised by the first argument alone; a "v" further along is an unknown
// option. With no arguments the table is printed.
bool CmdWin(int argc, ArgVector& argv, Value&) {
    ChipDef& chip = chipdef::TheChipDef();
    if (argc == 1) return PrintTable(chip);
    if (argv[1][0] == '?') return WinHelp(argv[0]);
    if (EqualNoCase(argv[1], "v")) return PrintAsCommands(chip);
    WinChanges changes;
    bool unknown = false;
    for (int i = 1; i < argc; ++i)
        if (!ParseOption(chip, argv[i], changes, unknown)) return false;
    // Tested after the loop and before WriteChanges, so one unknown word keeps the valid options
    // beside it from being written.
    if (unknown) return LogPrint(MSG_ERR, "ERROR: Invalid/missing argument.\n");
    WriteChanges(chip, changes);
    return true;
}

}  // namespace display
