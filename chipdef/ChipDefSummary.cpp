// The one-screen summary of the display state and the diagnosis of register
// values that break the data sheet's rules. Both only read the model; a live
// model shows the chip's state at the moment of the call.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "chipdef/ChipDef.h"
#include "chipdef/ChipDefCheck.h"

using namespace chipdef;

namespace {

// Limit of the finished summary in bytes, terminator included; GetSummary cuts longer text to
// SUMMARY_SIZE - 1 characters.
constexpr std::size_t SUMMARY_SIZE = kTextSize;

// The leading space stands for the marker column or the gap before a field, so joined runs line up
// with the table: 15, 11 and 49 dashes give a rule of 78 characters.
std::string Dashes(int n) {
    std::string line(" ");
    line.append(static_cast<std::size_t>(n), '-');
    return line;
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
    // vsnprintf stops at the buffer size and still terminates the text, so a result is cut to 511
    // characters.
    char buf[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    return buf;
}

// Appends `piece` to text[0..size) as far as it fits; returns the new length.
int AppendCut(char* text, int size, int length, const std::string& piece) {
    if (size <= 0) return length;
    // One byte stays reserved for the terminator: with size 10 and length 6 the room is 3, and the
    // zero lands in text[9] at the latest.
    int room = size - 1 - length;
    if (room <= 0) return length;
    int n = static_cast<int>(piece.size()) < room ? static_cast<int>(piece.size()) : room;
    std::memcpy(text + length, piece.data(), static_cast<std::size_t>(n));
    length += n;
    text[length] = '\0';
    return length;
}

}  // namespace

// Builds the whole text first and cuts it only when copying it out. The prefix goes before each
// line, blank ones included; a null prefix counts as empty.
const char* ChipDef::GetSummary(const char* linePrefix) {
    const std::string prefix = linePrefix ? linePrefix : "";
    std::string s;
    auto line = [&](const std::string& body) { s += prefix + body + "\n"; };
    auto wxhxbpp = [this](const char* w, const char* h, const char* b) {
        return Format("%lux%lux%02lu", static_cast<unsigned long>(GetValue(w)), static_cast<unsigned long>(GetValue(h)),
                      static_cast<unsigned long>(GetValue(b)));
    };

    line(Format(" %-15s %11s %s", "DEVICES   [*ON]", "WxHxBPP", "DESCRIPTION"));
    line(Dashes(15) + Dashes(11) + Dashes(49));
    line(Format("%c%-15s %11s %s", GetValue("lcdout") ? '*' : ' ', "Display", wxhxbpp("hdp", "vdp", "bpp").c_str(),
                GetRawValue("tft") ? "Active TFT" : "Passive Panel"));
    line("");

    line(Format(" %-15s %11s %6s %-7s %s", "DIMENSIONS", "WxHxBPP", "STRIDE", "START", "SADDR"));
    line(Dashes(15) + Dashes(11) + Dashes(6) + Dashes(7) + Dashes(34));
    // Bytes per line, for example 320 * 16 / 8 = 640. The product is formed in 64 bits so that it
    // cannot wrap before the division.
    unsigned long mainStride = static_cast<unsigned long>(uint64_t{GetValue("swwidth")} * GetValue("bpp") / 8);
    line(Format("*%-15s %11s %6s", "Main Window", wxhxbpp("swwidth", "swheight", "bpp").c_str(),
                Format("%lu", mainStride).c_str()) +
         Format(" %-*s %08xh", 7, "N/A", GetValue("saddr")));
    std::string start = Format("%lu,%lu", static_cast<unsigned long>(GetValue("pipx")),
                               static_cast<unsigned long>(GetValue("pipy")));
    line(Format("%c%-15s %11s %6s", GetValue("alpha") ? '*' : ' ', "PIP Window",
                wxhxbpp("pipwidth", "pipheight", "pipbpp").c_str(),
                Format("%lu", static_cast<unsigned long>(GetValue("pipstride"))).c_str()) +
         Format(" %-*s %08xh", 7, start.c_str(), GetValue("pipsaddr")));
    line("");

    line(Format(" %-10s %-11s %s", "CLOCKS", "FREQ", "SOURCE"));
    line(Dashes(10) + Dashes(11) + Dashes(54));
    line(Format(" %-*s %*s", 10, "SYSCLK", 11, FormatFrequency(GetValue("sysclk")).c_str()) + " " +
         GetValueText("sysclksrc", true));
    line(Format(" %-*s %*s", 10, "PCLK", 11, FormatFrequency(GetValue("pclk")).c_str()) + " SYSCLK" +
         Format("/%lu", static_cast<unsigned long>(GetValue("pclkdiv"))));

    std::size_t iSummary = s.size();
    CHIPDEF_CHECK(iSummary < SUMMARY_SIZE);
    char* out = NextSummaryText();
    // Clamps the length even if the check above lets control continue, so the copy and its
    // terminator need at most SUMMARY_SIZE bytes in the output buffer.
    std::size_t n = iSummary < SUMMARY_SIZE - 1 ? iSummary : SUMMARY_SIZE - 1;
    std::memcpy(out, s.data(), n);
    out[n] = '\0';
    return out;
}

// Returns the length written without the terminator, or 0 for a null or empty buffer. The first
// pass looks for list values that no record covers, the second for set bits that no feature
// claims.
int ChipDefBase::Diagnose(char* text, int size) {
    if (!text || size <= 0) return 0;
    text[0] = '\0';
    int length = 0;

    for (std::size_t i = 0; i < m_Features.size(); ++i) {
        const FeatureDef& f = m_Features[i];
        // Write-only features must be skipped because RawOfFeature checks that it is never asked
        // to read one.
        if (f.Type != FT_LIST || !f.HasReg() || f.WriteOnly) continue;
        if (!IsForProduct(f.Product ? f.Product->c_str() : nullptr)) continue;
        std::string name = f.KeyName;
        uint32_t raw = GetRawValue(name.c_str());
        bool covered = false;
        for (const FeatureValueDef& v : f.Values)
            if (v.Index <= raw && raw <= v.ToIndex) covered = true;
        if (!covered)
            length = AppendCut(text, size, length,
                               Format("WARNING: %s is set to RESERVED setting of %u.\n",
                                      GetFeatureTitle(name.c_str(), TF_NAME | TF_REG | TF_SHORT), raw));
    }

    for (const RegisterDef& r : m_Registers) {
        if (r.FakeReg || r.Reg >= 0xF000 || !RegisterExists(r.Reg, false)) continue;
        // Collects the bits claimed by the features of this register that apply to the current
        // product; a bit known only for another product therefore counts as stray.
        uint32_t used = 0;
        for (const FeatureDef& f : m_Features)
            if (f.Reg == r.Reg && IsForProduct(f.Product ? f.Product->c_str() : nullptr)) used |= f.Mask;
        uint32_t stray = ReadRegister(r.Reg, false) & ~used;
        if (stray == 0) continue;
        // Clearing the lowest set bit leaves something only if several bits are set, which selects
        // the plural.
        std::string piece = Format("WARNING: REG[%0*Xh] bit%s", m_IndexWidth, r.Reg, (stray & (stray - 1)) ? "s" : "");
        for (int bit = 0; bit < 32;) {
            if (!(stray & (1u << bit))) {
                ++bit;
                continue;
            }
            // Joins neighbouring bits into one range, lowest range first. Stray bits 0F01h give "
            // 0," and then " 11:8,".
            int lo = bit;
            while (bit < 32 && (stray & (1u << bit))) ++bit;
            int hi = bit - 1;
            piece += hi == lo ? Format(" %u,", static_cast<unsigned>(lo))
                              : Format(" %u:%u,", static_cast<unsigned>(hi), static_cast<unsigned>(lo));
        }
        // Drops the comma after the last range; there is always one, since stray is not zero here.
        piece.pop_back();
        piece += " should not be set (should be zero).\n";
        length = AppendCut(text, size, length, piece);
    }
    return length;
}
