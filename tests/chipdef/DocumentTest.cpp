// The built-in CHIPDEF document: its content, its agreement with the
// simulated chip's reset table, and the register layouts other commands show.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "ChipDefTestSupport.h"
#include "sim/ChipResetValues.h"

using chipdef_test::MakeChipDef;

namespace {

// The exact sizes pin the built-in document, so adding or removing a line, register or feature
// there has to be matched here. ModelTest.cpp repeats the 224 features and 61 registers and needs
// the same change.
TEST(Document, LoadsWithoutFaults) {
    auto chip = MakeChipDef();
    char errors[kErrDiagnoseSize];
    // The buffer is streamed into the failure message, so a load fault is reported with its own
    // text and not just as a nonzero result.
    EXPECT_EQ(chip->GetLoadErrors(errors, sizeof errors), 0) << errors;
    EXPECT_EQ(chipdef::BuiltInChipDefLines().size(), 493u);
    EXPECT_EQ(chip->GetProductCount(), 1u);
    EXPECT_EQ(chip->GetCategoryCount(), 6u);
    EXPECT_EQ(chip->GetRegisterCount(), 61u);
    EXPECT_EQ(chip->GetFeatureCount(), 224u);
    const ProductDef& p = chip->GetProductRecord(0);
    EXPECT_EQ(p.KeyName, "52640");
    EXPECT_EQ(p.Prefix, "KQ9");
    EXPECT_EQ(p.DataSheet, "J52K-D-310-00 Revision 0.41");
    EXPECT_EQ(std::string(chipdef::BuiltInChipDefLines()[0]), "<?xml version=\"1.0\" encoding=\"US-ASCII\"?>");
}

// Position 157 is the border: records 0 to 156 sit in chip registers and records 157 to 223 do
// not. A feature added on either side shifts the border, the last position and both loops below.
TEST(Document, FeatureOrder) {
    auto chip = MakeChipDef();
    // Register features come first, up to the GPIO pull-downs; then the computed ones.
    EXPECT_EQ(chip->GetFeatureRecord(0).KeyName, "rsvd0b7to0");
    EXPECT_EQ(chip->GetFeatureRecord(156).KeyName, "gpio0pd");
    EXPECT_EQ(chip->GetFeatureRecord(157).KeyName, "chipid");
    EXPECT_EQ(chip->GetFeatureRecord(223).KeyName, "cmclkoffdelay");
    for (std::size_t i = 0; i < 157; ++i) {
        const FeatureDef& f = chip->GetFeatureRecord(i);
        // A span passes without a register of its own, because the bits belong to its part
        // features.
        EXPECT_TRUE(f.HasReg() || f.Span) << f.KeyName;
        EXPECT_FALSE(f.NeedCode) << f.KeyName;
    }
    int needCode = 0;
    for (std::size_t i = 157; i < 224; ++i) {
        const FeatureDef& f = chip->GetFeatureRecord(i);
        EXPECT_FALSE(f.HasReg()) << f.KeyName;
        // The flag adds 1 for each record that has it. Of the 67 records after the border 65
        // count, so exactly two have neither a register nor the flag.
        needCode += f.NeedCode;
    }
    EXPECT_EQ(needCode, 65);
}

// Other commands look these features up by name, so a changed name, type or mask breaks them even
// if the document still loads. The mask gives both place and size: blinkperiod with FE00 is bits
// 15:9 of register 60, and tefunc with 0060 is bits 6:5 of register 22.
TEST(Document, NamedFeaturesAsOtherCommandsUseThem) {
    auto chip = MakeChipDef();
    struct {
        const char* name;
        int type;
        uint32_t reg, mask;
    } cases[] = {
        {"swreset", FT_BOOL, 0x06, 0x0100}, {"pllbypass", FT_BOOL, 0x10, 0x0002}, {"mdivider", FT_NUMB, 0x12, 0x03FF},
        {"lcounter", FT_NUMB, 0x14, 0x03FF}, {"pclkdiv", FT_NUMB, 0x16, 0x000F}, {"paneldatawidth", FT_NUMB, 0x20, 0x0006},
        {"tft", FT_LIST, 0x20, 0x0001},      {"tefunc", FT_NUMB, 0x22, 0x0060},   {"lcdout", FT_BOOL, 0x22, 0x0001},
        {"hdp", FT_NUMB, 0x24, 0x007F},      {"vdp", FT_NUMB, 0x28, 0x03FF},      {"telinecount", FT_NUMB, 0x34, 0x03FF},
        {"rot", FT_NUMB, 0x40, 0x0018},      {"format", FT_LIST, 0x40, 0x0007},   {"width", FT_NUMB, 0x46, 0x03FF},
        {"height", FT_NUMB, 0x48, 0x03FF},   {"pipformat", FT_LIST, 0x50, 0x0007}, {"pipx", FT_NUMB, 0x5A, 0x03FF},
        {"blinkperiod", FT_NUMB, 0x60, 0xFE00}, {"blinkeffect", FT_LIST, 0x60, 0x0007}, {"alpha", FT_NUMB, 0x62, 0x007F},
        {"trans", FT_BOOL, 0x64, 0x0001},    {"keyg", FT_NUMB, 0x66, 0xFF00},     {"keyr", FT_NUMB, 0x68, 0x00FF},
        {"gpio0c", FT_LIST, 0xD0, 0x0001},   {"gpio15c", FT_LIST, 0xD0, 0x8000},  {"gpio0s", FT_NUMB, 0xD2, 0x0001},
        {"gpio7s", FT_NUMB, 0xD2, 0x0080},   {"gpio9pd", FT_BOOL, 0xD4, 0x0200},  {"depol", FT_LIST, 0x20, 0x0080},
        {"plllock", FT_BOOL, 0x10, 0x8000},  {"testatus", FT_BOOL, 0x22, 0x0080},
    };
    for (const auto& c : cases) {
        const FeatureDef* f = chip->FindFeatureRecord(c.name);
        // A missing name has to end the test here, since the next lines dereference the record.
        ASSERT_NE(f, nullptr) << c.name;
        EXPECT_EQ(f->Type, c.type) << c.name;
        EXPECT_EQ(f->Reg, c.reg) << c.name;
        EXPECT_EQ(f->Mask, c.mask) << c.name;
    }
    EXPECT_TRUE(chip->IsFeatureWriteOnly("swreset"));
    EXPECT_TRUE(chip->IsFeatureReadOnly("width"));
    EXPECT_TRUE(chip->IsFeatureReadOnly("testatus"));
    EXPECT_STREQ(chip->FindFeatureRecord("gpio4s")->Desc.c_str(),
                 "An input reads its pin's level; an output drives the level written here.");
    int reservedAll = 0;
    for (std::size_t i = 0; i < chip->GetFeatureCount(); ++i) {
        const FeatureDef& f = chip->GetFeatureRecord(i);
        // Each feature placed in registers 18, 1A and 1C must be reserved. The count checked after
        // the loop keeps this from passing when no feature matches at all.
        if (f.Reg == 0x18 || f.Reg == 0x1A || f.Reg == 0x1C) {
            ++reservedAll;
            EXPECT_TRUE(chip->IsFeatureReserved(f.KeyName.c_str())) << f.KeyName;
        }
    }
    EXPECT_EQ(reservedAll, 18);
    // A record without the reserved attribute would yield the empty string here and fail the
    // comparison.
    EXPECT_EQ(chip->GetFeatureRecord(static_cast<std::size_t>(0)).Reserved.value_or(""), "all");
}

TEST(Document, ValueListsOfOtherParts) {
    auto chip = MakeChipDef();
    // FormatValue takes the raw field value, not the displayed one. Both ends of this list fit a
    // ratio of 2 to the power of the raw value: 15 gives 32768:1 and 0 gives 1:1.
    EXPECT_STREQ(chip->FormatValue("i2cdatarate", 0xF, true), "32768:1");
    EXPECT_STREQ(chip->FormatValue("i2cdatarate", 0, true), "1:1");
    EXPECT_EQ(chip->GetStep("cm1i2cdevid"), 2u);
    EXPECT_EQ(chip->GetFeatureRadix("i2cdevid"), 16);
    EXPECT_STREQ(chip->GetFeatureTitle("i2cdevid", TF_NAME), "52640 I2C Device ID");
    EXPECT_STREQ(chip->FormatValue("pipformat", 6, true), "8bpp + LUT2");
    EXPECT_STREQ(chip->FormatValue("hostinterfacespi", 7, true), "SPI Mode3");
    EXPECT_STREQ(chip->FormatValue("blinkeffect", 6, true), "Fade In/Out Continuous");
    EXPECT_STREQ(chip->FormatValue("gpio3c", 1, true), "Output");
    // The unit carries its own leading space, so it can follow a number directly.
    EXPECT_STREQ(chip->GetFeatureUnit("cmclkondelay"), " us");
    EXPECT_EQ(chip->GetFeatureType("lcdseq"), FT_SEQU);
    EXPECT_EQ(chip->GetFeatureType("cfgdesc"), FT_TEXT);
    EXPECT_EQ(chip->GetFeatureType("clki"), FT_FREQ);
    EXPECT_EQ(chip->GetFeatureType("baseaddr"), FT_ADDR);
}

// Register DEFAULT values and access agree with the simulated chip's reset table.
TEST(Document, AgreesWithTheSimulatedChip) {
    auto chip = MakeChipDef();
    auto defaults = sim::ChipRegisterDefaults();
    // Both tables are walked with one position, so a size mismatch must stop the test before the
    // loop reads past the shorter one. Equal sizes are not enough either: the registers must also
    // stand in the same order.
    ASSERT_EQ(defaults.size(), chip->GetRegisterCount());
    for (std::size_t i = 0; i < defaults.size(); ++i) {
        const sim::RegisterDefault& d = defaults[i];
        const RegisterDef& r = chip->GetRegisterRecord(i);
        EXPECT_EQ(r.Reg, d.index);
        EXPECT_EQ(r.Default, d.value) << std::hex << r.Reg;
        EXPECT_EQ(r.ReadOnly, d.readOnly) << std::hex << r.Reg;
        EXPECT_EQ(r.WriteOnly, d.writeOnly) << std::hex << r.Reg;
        EXPECT_EQ(r.FakeReg, sim::IsPseudoRegister(d.index)) << std::hex << r.Reg;
    }
}

// No two features share a bit unless one of them is a span (whose parts hold
// the bits), and every feature's bits lie inside its 16-bit register.
TEST(Document, RegisterFeaturesDoNotOverlap) {
    auto chip = MakeChipDef();
    // Collects, for each register, the bits claimed so far. An index not seen before starts at 0,
    // so the first feature of a register cannot collide.
    std::map<uint32_t, uint32_t> used;
    for (std::size_t i = 0; i < chip->GetFeatureCount(); ++i) {
        const FeatureDef& f = chip->GetFeatureRecord(i);
        // A span would claim the bits of its own parts a second time, and a feature without a
        // register has no bits to check.
        if (!f.HasReg() || f.Span) continue;
        ASSERT_TRUE(f.HasMask()) << f.KeyName;
        EXPECT_TRUE(chip->RegisterExists(f.Reg, false)) << f.KeyName;
        EXPECT_EQ(f.Mask & ~0xFFFFu, 0u) << f.KeyName;
        chipdef::BitRange r = chipdef::MaskBitRange(f.Mask);
        // Rebuilds the mask from its lowest and highest bit, so a mask with a hole fails. For 0060
        // the range is 5 to 6, and 7F without 1F gives 60 again; 0050 would come back as 0070. The
        // case for bit 31 avoids shifting a 32-bit value by 32, which is undefined.
        EXPECT_EQ(f.Mask, ((r.hi == 31 ? 0xFFFFFFFFu : (1u << (r.hi + 1)) - 1) & ~((1u << r.lo) - 1))) << f.KeyName;
        EXPECT_EQ(used[f.Reg] & f.Mask, 0u) << f.KeyName << " overlaps in REG " << std::hex << f.Reg;
        // Claimed only after the overlap check, or each feature would collide with itself.
        used[f.Reg] |= f.Mask;
        EXPECT_FALSE(f.Overlap) << f.KeyName;
    }
    // Every register bit a default sets belongs to a feature.
    for (std::size_t i = 0; i < chip->GetRegisterCount(); ++i) {
        const RegisterDef& r = chip->GetRegisterRecord(i);
        if (!r.FakeReg) {
            // Needs the map filled by the loop above. A register with no feature has 0 there, so a
            // nonzero default in it fails, while pseudo registers are left out.
            EXPECT_EQ(r.Default & ~used[r.Reg], 0u) << std::hex << r.Reg;
        }
    }
}

// The layouts the register pages show: register 06, 20, 28 and 40.
TEST(Document, RegisterLayouts) {
    auto chip = MakeChipDef();
    // Writes one word per bit from 15 down to 0, with a dash for a bit that no feature owns and no
    // space after bit 0. In the expected texts the first word is therefore bit 15: swreset, the
    // eighth word of register 06, is bit 8 and matches its mask 0100.
    auto owners = [&](uint32_t reg) {
        std::string s;
        for (int bit = 15; bit >= 0; --bit) {
            const char* f = chip->GetBitFeature(reg, false, bit);
            s += std::string(f ? f : "-") + (bit ? " " : "");
        }
        return s;
    };
    EXPECT_EQ(owners(0x06), "- - - - - - - swreset - - - - - - - -");
    EXPECT_EQ(owners(0x20),
              "- - modrate modrate modrate modrate modrate modrate depol pclkpol pclkpol - colorpanel paneldatawidth "
              "paneldatawidth tft");
    EXPECT_EQ(owners(0x28), "- - - - - - vdp vdp vdp vdp vdp vdp vdp vdp vdp vdp");
    EXPECT_EQ(owners(0x40), "- - - - - - - reglatchdis - - - rot rot format format format");
    // Counted from 0 in the key name, 5 lands on the p of "panel" in colorpanel, 8 on the d of
    // "dis" in reglatchdis and 9 on the w of "width" in paneldatawidth.
    EXPECT_EQ(chip->FindFeatureRecord("colorpanel")->CapitalAt, 5);
    EXPECT_EQ(chip->FindFeatureRecord("reglatchdis")->CapitalAt, 8);
    EXPECT_EQ(chip->FindFeatureRecord("paneldatawidth")->CapitalAt, 9);
    // The GPIO features by pin.
    for (int pin = 0; pin < 16; ++pin) {
        std::string n = std::to_string(pin);
        EXPECT_STREQ(chip->GetBitFeature(0xD0, false, pin), ("gpio" + n + "c").c_str());
        EXPECT_STREQ(chip->GetBitFeature(0xD2, false, pin), ("gpio" + n + "s").c_str());
        EXPECT_STREQ(chip->GetBitFeature(0xD4, false, pin), ("gpio" + n + "pd").c_str());
        EXPECT_STREQ(chip->GetFeatureTitle(("gpio" + n + "c").c_str(), TF_NAME), ("GPIO" + n + " Configuration").c_str());
    }
}

TEST(Document, DiagnosisOfTheBuiltInConfiguration) {
    auto chip = MakeChipDef();
    char text[4096];
    EXPECT_EQ(chip->Diagnose(text, sizeof text), 0) << text;
    // The model is not live, so this changes the configuration's register image. The write
    // replaces the whole register: each step below also removes what the step before had set in
    // register 20.
    ASSERT_TRUE(chip->WriteRegister(0x20, false, 0x4000));
    int n = chip->Diagnose(text, sizeof text);
    EXPECT_STREQ(text, "WARNING: REG[20h] bit 14 should not be set (should be zero).\n");
    // When the text fits, the result is its length without the terminating null.
    EXPECT_EQ(n, static_cast<int>(std::strlen(text)));
    // C010 sets bits 15, 14 and 4, none of which has a feature in register 20. The message lists
    // them from the low end and joins neighbours into a range, hence "4, 15:14".
    ASSERT_TRUE(chip->WriteRegister(0x20, false, 0xC010));
    chip->Diagnose(text, sizeof text);
    EXPECT_STREQ(text, "WARNING: REG[20h] bits 4, 15:14 should not be set (should be zero).\n");
    // Clears the stray bits of register 20, so that the format warning is the only text left.
    ASSERT_TRUE(chip->WriteRegister(0x20, false, 0x0001));
    ASSERT_TRUE(chip->WriteRegister(0x40, false, 0x0003));
    chip->Diagnose(text, sizeof text);
    EXPECT_STREQ(text, "WARNING: Main Layer Color Format (REG[40h-b2:0]) is set to RESERVED setting of 3.\n");
    // Cut to the room given.
    EXPECT_EQ(chip->Diagnose(text, 10), 9);
    EXPECT_STREQ(text, "WARNING: ");
}

TEST(Document, SummaryOfTheBuiltInConfiguration) {
    auto chip = MakeChipDef();
    std::string s = chip->GetSummary(" ");
    // The numbers hang together: 320 pixels of 24 bits make a 960-byte line and 64 pixels make
    // 192. The PIP address 38400h is 230400, or 960 times 240, so it begins right behind the main
    // window. PCLK is 54 MHz divided by 8.
    EXPECT_NE(s.find(" *Display          320x240x24 Active TFT\n"), std::string::npos) << s;
    EXPECT_NE(s.find(" *Main Window      320x240x24    960 N/A     00000000h\n"), std::string::npos) << s;
    EXPECT_NE(s.find(" *PIP Window         64x64x24    192 160,0   00038400h\n"), std::string::npos) << s;
    EXPECT_NE(s.find("  CLOCKS     FREQ        SOURCE\n"), std::string::npos) << s;
    EXPECT_NE(s.find("  SYSCLK      54.000 MHz PLL\n"), std::string::npos) << s;
    EXPECT_NE(s.find("  PCLK         6.750 MHz SYSCLK/8\n"), std::string::npos) << s;
    // Zeroing register 62 clears alpha and zeroing register 22 clears lcdout. The PIP and display
    // lines then begin with a space where the star was, while the main window keeps its star. With
    // an empty prefix that mark is the first character of the line.
    ASSERT_TRUE(chip->WriteRegister(0x62, false, 0));
    ASSERT_TRUE(chip->WriteRegister(0x22, false, 0));
    s = chip->GetSummary("");
    EXPECT_NE(s.find(" PIP Window"), std::string::npos) << s;
    EXPECT_NE(s.find(" Display"), std::string::npos) << s;
    EXPECT_NE(s.find("*Main Window"), std::string::npos) << s;
}

}  // namespace
