// The register and feature model: lookups and caches, the product filter,
// register titles and the register image of the built-in configuration.
#include <gtest/gtest.h>

#include <string>

#include "ChipDefTestSupport.h"

using chipdef_test::CheckCapture;
using chipdef_test::Doc;
using chipdef_test::MakeChipDef;
using chipdef_test::TestChip;

namespace {

// The name hostinterface stands for hostinterfacenospi in either spelling of its case. The
// position handed back is the one GetFeatureRecord takes.
TEST(Model, FindFeatureResolvesHostInterfaceAndIgnoresCase) {
    auto chip = MakeChipDef();
    int position;
    ASSERT_TRUE(chip->FindFeature("HostInterface", position));
    EXPECT_EQ(chip->GetFeatureRecord(static_cast<std::size_t>(position)).KeyName, "hostinterfacenospi");
    ASSERT_TRUE(chip->FindFeature("hostinterface", position));
    EXPECT_EQ(chip->GetFeatureRecord(static_cast<std::size_t>(position)).KeyName, "hostinterfacenospi");
    ASSERT_TRUE(chip->FindFeature("PLLLOCK", position));
    EXPECT_EQ(chip->GetFeatureRecord(static_cast<std::size_t>(position)).KeyName, "plllock");
}

// Null, an empty name, a name of 128 characters and an unknown name all end in a plain false, so
// callers may pass on user input without checking it first.
TEST(Model, FindFeatureRejectsNoNameAndLongNames) {
    auto chip = MakeChipDef();
    int position;
    EXPECT_FALSE(chip->FindFeature(nullptr, position));
    EXPECT_FALSE(chip->FindFeature("", position));
    EXPECT_FALSE(chip->FindFeature(std::string(128, 'a').c_str(), position));
    EXPECT_FALSE(chip->FindFeature("nosuchfeature", position));
}

// One model serves all the lookups in turn while a new model answers each name without any
// history, and both must find the same position. The run of hdp, HDP and hdp repeats a lookup with
// the case changed in between.
TEST(Model, CacheNeverChangesAResult) {
    auto chip = MakeChipDef();
    // Lookups in an order that wraps the search round the table.
    const char* names[] = {"gpio0pd", "reserved", "rsvd0b7to0", "cmclkoffdelay", "hdp", "HDP", "hdp", "saddrb2", "revcode"};
    for (const char* name : names) {
        int cached = -1, fresh = -1;
        bool a = chip->FindFeature(name, cached);
        auto other = MakeChipDef();
        bool b = other->FindFeature(name, fresh);
        EXPECT_EQ(a, b) << name;
        // Positions are compared only when both lookups succeed, as the names may include one that
        // is not found.
        if (a && b) {
            EXPECT_EQ(cached, fresh) << name;
        }
    }
}

TEST(Model, GetFeatureKeyNameListsTheProductsFeatures) {
    auto chip = MakeChipDef();
    const char* name;
    ASSERT_TRUE(chip->GetFeatureKeyName(0, name));
    EXPECT_STREQ(name, "rsvd0b7to0");
    int count = 0;
    while (chip->GetFeatureKeyName(count, name)) ++count;
    EXPECT_EQ(count, 224);
    // The call that ended the loop left the pointer alone, so it still holds the last name found.
    EXPECT_STREQ(name, "cmclkoffdelay");
    // The result is the number of names visited, which lets a caller compare it with the number it
    // handled.
    int inserted = chipdef::ForEachFeatureKeyName(*chip, [](const char*) {});
    EXPECT_EQ(inserted, 224);
}

// The variant relation works in both directions. With A selected, a list naming its variant B
// applies; with D selected, a list naming its base C applies. An unrelated product never does, and
// one match in a list such as "A,C" is enough.
TEST(Model, ProductFilter) {
    TestChip chip;
    chip.Load(Doc({R"(<PRODUCT KEYNAME="A" NAME="Chip A" DESC="first"/>)",
                   R"(<PRODUCT KEYNAME="B" NAME="Chip B" DESC="variant" VARIANTOF="A"/>)",
                   R"(<PRODUCT KEYNAME="C" NAME="Chip C" DESC="other"/>)",
                   R"(<PRODUCT KEYNAME="D" NAME="Chip D" DESC="variant of C" VARIANTOF="C"/>)"}));
    // Nothing selected: every list applies.
    for (const char* list : {"A", "B", "X", "", "all"}) EXPECT_TRUE(chip.IsForProduct(list)) << list;
    // Without a selection even a null list applies. The empty list changes sides: it applies here
    // but not once a product is selected, when "all" still does.
    EXPECT_TRUE(chip.IsForProduct(nullptr));
    ASSERT_TRUE(chip.SelectProduct("A"));
    struct {
        const char* list;
        bool applies;
    } a[] = {{"A", true}, {"B", true}, {"A,C", true}, {"C", false}, {"D", false}, {"", false}, {"all", true}};
    for (const auto& c : a) EXPECT_EQ(chip.IsForProduct(c.list), c.applies) << "A selected, list " << c.list;
    ASSERT_TRUE(chip.SelectProduct("D"));
    EXPECT_TRUE(chip.IsForProduct("C"));  // D is a variant of C
    EXPECT_FALSE(chip.IsForProduct("A"));
    EXPECT_FALSE(chip.SelectProduct("Z"));
    // Selecting "all" removes the selection and succeeds, leaving -1, whereas an unknown name such
    // as Z returns false.
    EXPECT_TRUE(chip.SelectProduct("all"));
    EXPECT_EQ(chip.GetSelectedProduct(), -1);
}

TEST(Model, ProductTexts) {
    auto chip = MakeChipDef();
    // A null name stands for the selected product.
    EXPECT_STREQ(chip->GetProductText(nullptr, PT_NAME), "52640");
    // The parts are joined without a separator: "KQ9" and "52640" give "KQ952640", and the suffix
    // adds nothing for this product.
    EXPECT_STREQ(chip->GetProductText(nullptr, PT_PREFIX | PT_NAME | PT_SUFFIX), "KQ952640");
    EXPECT_STREQ(chip->GetProductText("52640", PT_DESC), " Simple LCDC");
    // An unknown product and a model without products both give this text, not null, so the result
    // can be printed as it is.
    EXPECT_STREQ(chip->GetProductText("nope", PT_NAME), "<A Product Was Not Selected>");
    TestChip empty;
    EXPECT_STREQ(empty.GetProductText(nullptr, PT_NAME), "<A Product Was Not Selected>");
}

// Two features share the name x and differ only in product, so the selection decides which record
// a lookup finds.
TEST(Model, ProductSelectionFiltersFeaturesAndRegisters) {
    TestChip chip;
    chip.Load(Doc({R"(<PRODUCT KEYNAME="A" NAME="a" DESC="a"/>)", R"(<PRODUCT KEYNAME="B" NAME="b" DESC="b"/>)",
                   R"(<REGISTER REG="10" LEXNAME="R" NAME="Common"/>)",
                   R"(<REGISTER REG="12" LEXNAME="S" NAME="Only B" PRODUCT="B"/>)",
                   R"(<FEATURE KEYNAME="x" TYPE="numb" REG="10" MASK="00FF" PRODUCT="A"/>)",
                   R"(<FEATURE KEYNAME="x" TYPE="numb" REG="12" MASK="000F" PRODUCT="B"/>)",
                   R"(<FEATURE KEYNAME="y" TYPE="numb" REG="10" MASK="FF00"/>)"}));
    ASSERT_TRUE(chip.SelectProduct("A"));
    const FeatureDef* x = chip.FindFeatureRecord("x");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->Reg, 0x10u);
    EXPECT_FALSE(chip.RegisterExists(0x12, false));
    const char* name;
    // Positions here count only the features of the selected product. With A selected these are x
    // and y, so position 2 is already past the end although the document holds three features.
    EXPECT_TRUE(chip.GetFeatureKeyName(1, name));
    EXPECT_STREQ(name, "y");
    EXPECT_FALSE(chip.GetFeatureKeyName(2, name));
    ASSERT_TRUE(chip.SelectProduct("B"));
    // The lookup has to be repeated, because the earlier pointer still refers to the record of
    // product A. This also shows that a remembered result for x does not survive a change of
    // product.
    x = chip.FindFeatureRecord("x");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->Reg, 0x12u);
    EXPECT_TRUE(chip.RegisterExists(0x12, false));
}

// A range needs both its end and its step. From 80 to 8E in steps of 2, 86 exists and 81 does not.
// The second register gives an end but no step, so only 90 itself exists and 92 does not.
TEST(Model, RegisterRanges) {
    TestChip chip;
    chip.Load(Doc({R"(<REGISTER REG="80" REGEND="8E" REGSTEP="2" LEXNAME="FIFO" NAME="Fifo"/>)",
                   R"(<REGISTER REG="90" REGEND="9E" LEXNAME="ONE" NAME="One"/>)"}));
    struct {
        uint32_t index;
        bool exists;
    } cases[] = {{0x80, true}, {0x82, true}, {0x8E, true}, {0x81, false}, {0x90, true}, {0x86, true}, {0x92, false}, {0x70, false}};
    for (const auto& c : cases) EXPECT_EQ(chip.RegisterExists(c.index, false), c.exists) << std::hex << c.index;
}

// The flags can be read off the cases: 01 adds the name, 02 the REG[..h] part, 08 the access mark,
// 10 makes that mark short and 20 gives the LEXNAME. So 1B on register 80 yields index, name and
// "[WO]", and 18 on register 12 yields an empty text because it has no mark to show.
TEST(Model, RegisterTitles) {
    auto chip = MakeChipDef();
    struct {
        uint32_t index;
        unsigned flags;
        const char* title;
    } cases[] = {
        {0x06, 0x0B, "REG[06h] Software Reset Register"},
        {0xFC, 0x20, "REGFLAG_DELAY"},
        {0x40, 0x20, "REG40_MAIN_SET"},
        {0x07, 0x0B, "UNKNOWN"},
        {0x00, 0x0B, "REG[00h] Revision Code Register [READONLY]"},
        {0x80, 0x1B, "REG[80h] BitBLT Control Register 0 [WO]"},
        {0x18, 0x0B, "REG[18h] PLL Setting Hidden Register 0 [RESERVED]"},
        {0x18, 0x1A, "REG[18h] [RSVD]"},
        {0x12, 0x18, ""},
        {0x84, 0x18, "[RO]"},
        {0x14, 0x01, "PLL Setting Register 2"},
        {0x14, 0x02, "REG[14h]"},
    };
    for (const auto& c : cases) EXPECT_STREQ(chip->GetRegisterTitle(c.index, false, c.flags), c.title);
}

TEST(Model, BitFeatures) {
    auto chip = MakeChipDef();
    EXPECT_STREQ(chip->GetBitFeature(0x20, false, 7), "depol");
    // Bit 4 of register 20 belongs to no feature, and the result is null rather than an empty
    // string, so callers must test it before use.
    EXPECT_EQ(chip->GetBitFeature(0x20, false, 4), nullptr);
    EXPECT_STREQ(chip->GetBitFeature(0x22, false, 3), "ditherdis");
    EXPECT_STREQ(chip->GetBitFeature(0x06, false, 8), "swreset");
    EXPECT_STREQ(chip->GetBitFeature(0x42, false, 9), "saddrb1");  // a part, never the span
    EXPECT_STREQ(chip->GetBitFeature(0xD2, false, 5), "gpio5s");
    EXPECT_STREQ(chip->GetBitFeature(0x40, false, 8), "reglatchdis");
}

TEST(Model, RegisterQueries) {
    auto chip = MakeChipDef();
    EXPECT_TRUE(chip->IsRegisterReadOnly(0x02, false));
    EXPECT_TRUE(chip->IsRegisterWriteOnly(0x80, false));
    EXPECT_TRUE(chip->IsRegisterReserved(0x1A, false));
    EXPECT_FALSE(chip->IsRegisterReserved(0x10, false));
    EXPECT_EQ(chip->GetRegisterDefault(0x14, false), 0x29u);
    // An unknown register has the default 0, which cannot be told from a real default of 0;
    // RegisterExists makes the difference.
    EXPECT_EQ(chip->GetRegisterDefault(0x07, false), 0u);
    EXPECT_STREQ(chip->GetRegisterCategory(0x10, false), "clock");
    // A register without a category gives an empty string, not null.
    EXPECT_STREQ(chip->GetRegisterCategory(0xFC, false), "");
    // Widths count hex digits: two for an index and four for a 16-bit value. The unknown register
    // 07 also gets four.
    EXPECT_EQ(chip->GetIndexWidth(), 2);
    EXPECT_EQ(chip->GetValueWidth(0x10, false), 4);
    EXPECT_EQ(chip->GetValueWidth(0x07, false), 4);
    const char *key, *name;
    ASSERT_TRUE(chip->GetCategory(5, key, name));
    EXPECT_STREQ(key, "gpio");
    EXPECT_STREQ(name, "General Purpose IO Pins");
    // The six categories have positions 0 to 5, so 6 is the first that fails.
    EXPECT_FALSE(chip->GetCategory(6, key, name));
}

TEST(Model, RegistersByPosition) {
    auto chip = MakeChipDef();
    uint32_t index;
    int real = 0;
    while (chip->GetRegisterAt(false, real, index)) ++real;
    // The default walk leaves out the pseudo registers. With the last argument set they are
    // included, which adds four and gives the full 61.
    EXPECT_EQ(real, 57);
    int all = 0;
    while (chip->GetRegisterAt(false, all, index, true)) ++all;
    EXPECT_EQ(all, 61);
    // Position 56 is the last of the 57 real registers.
    ASSERT_TRUE(chip->GetRegisterAt(false, 56, index));
    EXPECT_EQ(index, 0xD4u);
    // The HCL register list of the shipped configuration: 38 entries before the end marker.
    EXPECT_EQ(chip->GetHclListCount(), 38);
    ASSERT_TRUE(chip->GetRegisterAt(true, 0, index));
    EXPECT_EQ(index, 0x06u);
    ASSERT_TRUE(chip->GetRegisterAt(true, 1, index));
    EXPECT_EQ(index, 0xFEu);
    // GetRegisterAt stops before the end marker, but GetListRegister below still returns the
    // marker's FF at position 38 and fails only at 39. Code that walks the list with the second
    // has to recognise the marker itself.
    EXPECT_FALSE(chip->GetRegisterAt(true, 38, index));
    uint32_t reg;
    ASSERT_TRUE(chip->GetListRegister(38, reg));
    EXPECT_EQ(reg, 0xFFu);
    EXPECT_FALSE(chip->GetListRegister(39, reg));
}

// Without a live chip, reads come from the configuration list, then from the register's default,
// and give 0 for an unknown register. Register 14 shows the list winning: it reads 0035 although
// its default is 29h. Register 02 is not listed and reads its default 0050.
TEST(Model, RegisterImageWhenNotLive) {
    auto chip = MakeChipDef();
    ASSERT_FALSE(chip->IsLive());
    struct {
        uint32_t index;
        uint32_t value;
    } reads[] = {{0x10, 0x0001}, {0x02, 0x0050}, {0x14, 0x0035}, {0x1A, 0x0400}, {0x07, 0}, {0xFE, 0x2710}};
    for (const auto& r : reads) EXPECT_EQ(chip->ReadRegister(r.index, false), r.value) << std::hex << r.index;
    // By list position: entry 3 is the first write of register 10.
    EXPECT_EQ(chip->ReadRegister(3, true), 0x0000u);
    // Register 10 is listed more than once. Entry 3 holds 0000 and entry 6 holds 0001, and a read
    // by index returns the later value, the one that would remain after the whole list is applied.
    EXPECT_EQ(chip->ReadRegister(6, true), 0x0001u);

    // A register missing from the list has no place to keep a value, so the write is refused and
    // the default still shows.
    EXPECT_FALSE(chip->WriteRegister(0x02, false, 0x1234));  // not in the list
    EXPECT_EQ(chip->ReadRegister(0x02, false), 0x0050u);
    EXPECT_TRUE(chip->WriteRegister(0x10, false, 0x0003));
    EXPECT_EQ(chip->ReadRegister(0x10, false), 0x0003u);
    // A write by index changes the entry that a read by index uses. Earlier entries keep their
    // values, since the list is a sequence of writes and may repeat a register on purpose.
    EXPECT_EQ(chip->ReadRegister(3, true), 0x0000u);  // the earlier entry stays
    EXPECT_TRUE(chip->WriteRegister(3, true, 0x12345));
    // Only the low 16 bits are kept: 12345 is stored as 2345.
    EXPECT_EQ(chip->ReadRegister(3, true), 0x2345u);
}

TEST(Model, HclListIsCompactedToKnownRegisters) {
    // Works on a copy, so the global block stays as it is.
    HclData block = seHclData;
    block.Regs[0] = {0x07, 0x1111};  // no such register
    block.Regs[1] = {0x0C, 0x2222};  // no such register
    auto chip = chipdef_test::MakeChipDef(block);
    // The two unknown entries are dropped and the rest move up: 38 becomes 36 and the former entry
    // 2, register 04, is now first. The end marker moves to position 36, and the place after it is
    // cleared.
    EXPECT_EQ(chip->GetHclListCount(), 36);
    uint32_t index;
    ASSERT_TRUE(chip->GetRegisterAt(true, 0, index));
    EXPECT_EQ(index, 0x04u);
    EXPECT_EQ(chip->GetConfig().Regs[36].index, 0xFFu);
    EXPECT_EQ(chip->GetConfig().Regs[37].index, 0u);

    HclData endless = seHclData;
    // Fills each entry, so that no end marker is left.
    for (auto& e : endless.Regs) e = {0x10, 0x0001};
    auto noEnd = chipdef_test::MakeChipDef(endless);
    // A list without an end marker counts as empty instead of being read to the end of the array.
    // Register 10 therefore reads its default 0 and not the 0001 that fills the list.
    EXPECT_EQ(noEnd->GetHclListCount(), 0);
    EXPECT_EQ(noEnd->ReadRegister(0x10, false), 0u);  // the DEFAULT
}

// Each of the four lookups returns a neutral value (0, false or an empty text) and reports exactly
// one failed check. The capture is cleared before the model is built, so a check failing during
// the build would also upset the count.
TEST(Model, UnknownNamesAreCallerErrors) {
    CheckCapture capture;
    CheckCapture::Clear();
    auto chip = MakeChipDef();
    EXPECT_EQ(chip->GetValue("nosuch"), 0u);
    EXPECT_FALSE(chip->SetValue("nosuch", 1));
    EXPECT_STREQ(chip->GetValueText("nosuch", true), "");
    EXPECT_EQ(chip->GetFeatureType("nosuch"), 0);
    EXPECT_EQ(CheckCapture::Conditions().size(), 4u);
}

TEST(Model, CheckHandlerDefaultPrintsAnError) {
    // The default handler must not crash while the console is not set up.
    chipdef::ChipDefCheckHandler previous = chipdef::SetChipDefCheckHandler(nullptr);
    auto chip = MakeChipDef();
    EXPECT_EQ(chip->GetRawValue("nosuch"), 0u);
    chipdef::SetChipDefCheckHandler(previous);
}

TEST(Model, TheProgramsChipDefIsBuilt) {
    // A reference to the program's own model, not a new one, so changes made through it would
    // outlast this test. It is checked only through queries.
    ChipDef& chip = chipdef::TheChipDef();
    EXPECT_EQ(chip.GetFeatureCount(), 224u);
    EXPECT_EQ(chip.GetRegisterCount(), 61u);
    // Position 0 is the document's single product; without a selection this would be -1.
    EXPECT_EQ(chip.GetSelectedProduct(), 0);
    char errors[kErrDiagnoseSize];
    EXPECT_EQ(chip.GetLoadErrors(errors, sizeof errors), 0) << errors;
    EXPECT_EQ(chip.GetErrorText(errors, sizeof errors), 0);
}

}  // namespace
