// The CHIPDEF loader: every fault message from a small faulty document, the
// capacities, reserved fillers, limits and the other rules of the format.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChipDefTestSupport.h"

using chipdef_test::CheckCapture;
using chipdef_test::Doc;
using chipdef_test::TestChip;

namespace {

// A faultless product. Put in front of a faulty one, it shows that the message counts by position.
const std::string kProduct = R"(<PRODUCT KEYNAME="A" NAME="Chip A" DESC="First"/>)";

struct FaultCase {
    const char* what;
    // The elements only; Doc wraps them into a complete document.
    std::vector<std::string> body;
    const char* message;
};

class LoaderFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(LoaderFault, ReportsTheMessage) {
    // The capture is created before loading, so checks that fail inside the loader are collected
    // while the message text is examined.
    CheckCapture capture;
    TestChip chip;
    chip.Load(Doc(GetParam().body));
    // The whole error text is compared, so a second, unexpected message fails the case as well.
    EXPECT_EQ(chip.Errors(), GetParam().message);
}

// Positions in the messages count from 0 with a fixed "th", so the second product is "1th". A
// LEXNAME is enough to identify a register without a KEYNAME. Key names are compared without
// regard to case, which is why HDP collides with hdp. When a product lacks both NAME and DESC,
// only NAME is reported.
const FaultCase kFaults[] = {
    {"product without KEYNAME", {kProduct, R"(<PRODUCT NAME="B" DESC="x"/>)"}, "CHIPDEF ERROR: 1th PRODUCT doesn't have a KEYNAME.\n"},
    {"product without NAME", {R"(<PRODUCT KEYNAME="B" DESC="x"/>)"}, "CHIPDEF ERROR: B PRODUCT does not have a NAME.\n"},
    {"product without NAME and DESC reports NAME only", {R"(<PRODUCT KEYNAME="B"/>)"},
     "CHIPDEF ERROR: B PRODUCT does not have a NAME.\n"},
    {"product without DESC", {R"(<PRODUCT KEYNAME="B" NAME="b"/>)"}, "CHIPDEF ERROR: B PRODUCT does not have a DESC.\n"},
    {"category without KEYNAME", {R"(<CATEGORY NAME="n"/>)"}, "CHIPDEF ERROR: 0th CATEGORY doesn't have a KEYNAME.\n"},
    {"category without NAME", {R"(<CATEGORY KEYNAME="clock"/>)"}, "CHIPDEF ERROR: clock CATEGORY does not have a NAME.\n"},
    {"register without KEYNAME", {R"(<REGISTER REG="10" NAME="n"/>)"}, "CHIPDEF ERROR: 0th REGISTER doesn't have a KEYNAME.\n"},
    {"register without NAME", {R"(<REGISTER REG="10" LEXNAME="PLL_0"/>)"}, "CHIPDEF ERROR: PLL_0 REGISTER does not have a NAME.\n"},
    {"register with BITWIDTH 0", {R"(<REGISTER REG="12" LEXNAME="R" NAME="n" BITWIDTH="0"/>)"},
     "CHIPDEF ERROR: REG[0012] is not assigned a proper BITWIDTH.\n"},
    {"register with BITWIDTH 12", {R"(<REGISTER REG="12" LEXNAME="R" NAME="n" BITWIDTH="12"/>)"},
     "CHIPDEF ERROR: REG[0012] is not assigned a proper BITWIDTH.\n"},
    {"register defined twice",
     {R"(<REGISTER REG="10" LEXNAME="A" NAME="a"/>)", R"(<REGISTER REG="10" LEXNAME="B" NAME="b"/>)"},
     "CHIPDEF ERROR: REG[0010] is defined twice.\n"},
    {"register out of order",
     {R"(<REGISTER REG="12" LEXNAME="A" NAME="a"/>)", R"(<REGISTER REG="10" LEXNAME="B" NAME="b"/>)"},
     "CHIPDEF ERROR: REG[0010] is not sorted in an ascending order.\n"},
    {"feature inside a feature",
     {R"(<FEATURE KEYNAME="outer" TYPE="numb"><FEATURE KEYNAME="inner" TYPE="numb"/></FEATURE>)"},
     "CHIPDEF ERROR: outer has a child FEATURE.\n"},
    {"feature without KEYNAME", {R"(<FEATURE TYPE="numb"/>)", R"(<FEATURE NAME="x" TYPE="numb"/>)"},
     "CHIPDEF ERROR: 0th FEATURE doesn't have a KEYNAME.\nCHIPDEF ERROR: 1th FEATURE doesn't have a KEYNAME.\n"},
    {"feature defined twice", {R"(<FEATURE KEYNAME="hdp" TYPE="numb"/>)", R"(<FEATURE KEYNAME="HDP" TYPE="numb"/>)"},
     "CHIPDEF ERROR: hdp is defined twice.\n"},
    {"feature with unknown TYPE", {R"(<FEATURE KEYNAME="x" TYPE="number"/>)"}, "CHIPDEF ERROR: x has an unknown TYPE.\n"},
    {"feature without TYPE", {R"(<FEATURE KEYNAME="x"/>)"}, "CHIPDEF ERROR: x has an unknown TYPE.\n"},
    {"values under a numb feature", {R"(<FEATURE KEYNAME="x" TYPE="numb"><FEATUREVALUE INDEX="0" VALUE="a"/></FEATURE>)"},
     "CHIPDEF ERROR: x has a FEATUREVALUEs but is not defined as TYPE=\"list\".\n"},
    {"a value without any text", {R"(<FEATURE KEYNAME="x" TYPE="list"><FEATUREVALUE INDEX="0"/></FEATURE>)"},
     "CHIPDEF ERROR: x has a FEATUREVALUEs but one of them isn't NAMEd.\n"},
    {"a list without values", {R"(<FEATURE KEYNAME="x" TYPE="list"/>)"}, "CHIPDEF ERROR: x is missing FEATUREVALUEs.\n"},
};

INSTANTIATE_TEST_SUITE_P(Messages, LoaderFault, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<FaultCase>& info) {
                             std::string n;
                             // A googletest parameter name may hold only letters, digits and
                             // underscores, so other characters become "_". The names must stay
                             // distinct after that. The cast is needed because isalnum is
                             // undefined for negative char values.
                             for (const char* c = info.param.what; *c; ++c) n += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return n;
                         });

// The nesting is reported, but the inner feature is still stored as a record of its own, and the
// value goes to it and not to the outer one.
TEST(Loader, ANestedFeatureKeepsItsValues) {
    TestChip chip;
    chip.Load(Doc({R"(<FEATURE KEYNAME="outer" TYPE="numb">)", R"(<FEATURE KEYNAME="inner" TYPE="list">)",
                   R"(<FEATUREVALUE INDEX="0" VALUE="a"/>)", "</FEATURE>", "</FEATURE>"}));
    EXPECT_EQ(chip.Errors(), "CHIPDEF ERROR: outer has a child FEATURE.\n");
    ASSERT_EQ(chip.GetFeatureCount(), 2u);
    EXPECT_EQ(chip.GetFeatureRecord(1).NumValues, 1u);
}

TEST(Loader, TooManyFeatureValuesKeepsTheFirstFifty) {
    std::vector<std::string> body = {R"(<FEATURE KEYNAME="many" TYPE="list">)"};
    // Creates indices 0 to 50, one value more than fits. The last one causes the message and is
    // dropped, while the 50 before it stay.
    for (int i = 0; i < 51; ++i) body.push_back("<FEATUREVALUE INDEX=\"" + std::to_string(i) + "\" VALUE=\"v\"/>");
    body.push_back("</FEATURE>");
    TestChip chip;
    chip.Load(Doc(body));
    EXPECT_EQ(chip.Errors(), "CHIPDEF ERROR: Number of FEATUREVALUEs exceeded maximum of 50.\n");
    EXPECT_EQ(chip.GetFeatureRecord(0).NumValues, 50u);
}

TEST(Loader, ElementsBeyondTheCapacityAreNotStored) {
    struct Case {
        // The limits are given in the order products, categories, registers, features. With -1 the
        // usual limit stays in force.
        TestChip::Capacities caps;
        const char* message;
    } cases[] = {
        {{0, -1, -1, -1}, "CHIPDEF ERROR: Number of PRODUCTs exceeded maximum of 0.\n"},
        {{-1, 0, -1, -1}, "CHIPDEF ERROR: Number of CATEGORYs exceeded maximum of 0.\n"},
        {{-1, -1, 1, -1}, "CHIPDEF ERROR: Number of REGISTERs exceeded maximum of 1.\n"},
        {{-1, -1, -1, 1}, "CHIPDEF ERROR: Number of FEATUREs exceeded maximum of 1.\n"},
    };
    // Two registers and two features let a limit of 1 keep the first and refuse the second.
    // Feature g brings a value along, which must not cause a message of its own once g has been
    // refused.
    std::vector<std::string> lines = Doc({kProduct, R"(<CATEGORY KEYNAME="c" NAME="C"/>)",
                                          R"(<REGISTER REG="10" LEXNAME="A" NAME="a"/>)",
                                          R"(<REGISTER REG="12" LEXNAME="B" NAME="b"/>)",
                                          R"(<FEATURE KEYNAME="f" TYPE="numb" REG="10"/>)",
                                          R"(<FEATURE KEYNAME="g" TYPE="list" REG="12"><FEATUREVALUE INDEX="0" VALUE="v"/></FEATURE>)"});
    // The pointers refer to the strings in lines, so that vector must stay unchanged for as long
    // as documents are loaded from them.
    std::vector<const char*> pointers;
    for (const std::string& l : lines) pointers.push_back(l.c_str());
    for (const Case& c : cases) {
        TestChip chip;
        chip.LoadDefinitionWith(pointers.data(), pointers.size(), c.caps);
        EXPECT_EQ(chip.Errors(), c.message);
    }
    TestChip chip;
    chip.LoadDefinitionWith(pointers.data(), pointers.size(), {-1, -1, 1, 1});
    EXPECT_EQ(chip.GetRegisterCount(), 1u);
    EXPECT_EQ(chip.GetFeatureCount(), 1u);
    EXPECT_EQ(chip.GetFeatureRecord(0).KeyName, "f");
}

// A feature called "reserved", in any case, is renamed to "rsvd", the register in hexadecimal
// without leading zeros, "b" and its bits. Mask FC00 in register 1A covers bits 15 to 10 and gives
// rsvd1Ab15to10, while the single bit 0400 in 34 gives just b10. Type and RESERVED fall back to
// numb and "all".
TEST(Loader, ReservedFillersAreNamedAfterTheirBits) {
    TestChip chip;
    chip.Load(Doc({R"(<FEATURE KEYNAME="reserved" REG="00" MASK="00FF"/>)",
                   R"(<FEATURE KEYNAME="Reserved" REG="34" MASK="0400"/>)",
                   R"(<FEATURE KEYNAME="RESERVED" REG="1A" MASK="FC00"/>)",
                   R"(<FEATURE RESERVED="A" KEYNAME="reserved" TYPE="numb" REG="1A" MASK="0001"/>)"}));
    EXPECT_EQ(chip.Errors(), "");
    ASSERT_EQ(chip.GetFeatureCount(), 4u);
    EXPECT_EQ(chip.GetFeatureRecord(0).KeyName, "rsvd0b7to0");
    EXPECT_EQ(chip.GetFeatureRecord(1).KeyName, "rsvd34b10");
    EXPECT_EQ(chip.GetFeatureRecord(2).KeyName, "rsvd1Ab15to10");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(chip.GetFeatureRecord(static_cast<std::size_t>(i)).Type, FT_NUMB);
        EXPECT_EQ(*chip.GetFeatureRecord(static_cast<std::size_t>(i)).Reserved, "all");
    }
    // With RESERVED given first the name is an ordinary one.
    EXPECT_EQ(chip.GetFeatureRecord(3).KeyName, "reserved");
    EXPECT_EQ(*chip.GetFeatureRecord(3).Reserved, "A");
    // The generated name is found without regard to case, like an ordinary one.
    EXPECT_TRUE(chip.IsFeatureAvailable("RSVD1AB15TO10"));
}

TEST(Loader, KeyNamesAreStoredInLowerCaseWithTheirFirstCapital) {
    TestChip chip;
    chip.Load(Doc({R"(<FEATURE KEYNAME="pllLock" TYPE="bool" REG="10" MASK="8000"/>)",
                   R"(<FEATURE KEYNAME="hdp" TYPE="numb" REG="24" MASK="007F"/>)"}));
    const FeatureDef& f = chip.GetFeatureRecord(0);
    EXPECT_EQ(f.KeyName, "plllock");
    // Counted from 0, so 3 is the "L" of pllLock. The value 1000 below stands for a name without
    // any capital.
    EXPECT_EQ(f.CapitalAt, 3);
    EXPECT_EQ(chip.GetFeatureRecord(1).CapitalAt, 1000);
    for (const char* name : {"pllLock", "PLLLOCK", "plllock"}) EXPECT_TRUE(chip.IsFeatureAvailable(name)) << name;
}

// Without MIN and MAX the limits come from the largest value the mask can hold, passed through the
// operations. Mask 03FF with +1 gives 1 to 1024, and FE00 is shifted down to 7 bits, so 127. For
// f, "e" raises 2 to the field value before doubling: 2 to the power of 0 times 2 is 2, and 2 to
// the power of 7 times 2 is 256. Without a mask the full 32 bits remain.
TEST(Loader, LimitsComeFromMaskAndOps) {
    TestChip chip;
    chip.Load(Doc({R"(<FEATURE KEYNAME="a" TYPE="numb" REG="12" MASK="03FF" OP1="+1"/>)",
                   R"(<FEATURE KEYNAME="b" TYPE="numb" REG="60" MASK="FE00"/>)",
                   R"(<FEATURE KEYNAME="c" TYPE="numb" NEEDCODE="y"/>)",
                   R"(<FEATURE KEYNAME="d" TYPE="numb" REG="14" MASK="03FF" OP1="+1" MIN="11" MAX="42"/>)",
                   R"(<FEATURE KEYNAME="e" TYPE="numb" REG="24" MASK="007F" OP1="*8"/>)",
                   R"(<FEATURE KEYNAME="f" TYPE="numb" REG="24" MASK="0007" OP1="e" OP2="*2"/>)",
                   R"(<FEATURE KEYNAME="g" TYPE="numb" REG="24" MASK="0003" OP1="m"/>)"}));
    struct {
        const char* name;
        uint32_t min, max;
    } expected[] = {{"a", 1, 1024}, {"b", 0, 127}, {"c", 0, 0xFFFFFFFFu}, {"d", 17, 66},
                    {"e", 0, 1016}, {"f", 2, 256}, {"g", 1, 3}};
    for (const auto& e : expected) {
        EXPECT_EQ(chip.GetMin(e.name), e.min) << e.name;
        EXPECT_EQ(chip.GetMax(e.name), e.max) << e.name;
    }
}

// A bool gets its two values from the loader without any FEATUREVALUE. INVERTED swaps the texts
// and leaves the indices alone, so raw 0 then reads as True.
TEST(Loader, BoolValuesAndInversion) {
    TestChip chip;
    chip.Load(Doc({R"(<FEATURE KEYNAME="plain" TYPE="bool" REG="10" MASK="0001"/>)",
                   R"(<FEATURE KEYNAME="inv" TYPE="bool" REG="10" MASK="0002" INVERTED="y"/>)"}));
    const FeatureDef& plain = chip.GetFeatureRecord(0);
    const FeatureDef& inv = chip.GetFeatureRecord(1);
    ASSERT_EQ(plain.NumValues, 2u);
    ASSERT_EQ(inv.NumValues, 2u);
    EXPECT_EQ(*plain.Values[0].Value, "False");
    EXPECT_EQ(*plain.Values[1].Value, "True");
    EXPECT_EQ(*inv.Values[0].Value, "True");
    EXPECT_EQ(*inv.Values[1].Value, "False");
}

// An empty list is normally a fault, but NEEDCODE lifts that rule because such a list does not
// rely on values in the document.
TEST(Loader, ComputedListsNeedNoValues) {
    TestChip chip;
    chip.Load(Doc({R"(<FEATURE KEYNAME="hostInterface" TYPE="list" NEEDCODE="y"/>)"}));
    EXPECT_EQ(chip.Errors(), "");
}

// The same key is a duplicate only if the PRODUCT does not tell the entries apart. This holds for
// an entry without PRODUCT beside one with it (x), and for two different products (y). All four
// are stored.
TEST(Loader, AKeyNameMayRepeatForProducts) {
    TestChip chip;
    chip.Load(Doc({R"(<FEATURE KEYNAME="x" TYPE="numb" REG="10"/>)",
                   R"(<FEATURE KEYNAME="x" TYPE="numb" REG="12" PRODUCT="B"/>)",
                   R"(<FEATURE KEYNAME="y" TYPE="numb" REG="10" PRODUCT="A"/>)",
                   R"(<FEATURE KEYNAME="y" TYPE="numb" REG="12" PRODUCT="B"/>)"}));
    EXPECT_EQ(chip.Errors(), "");
    EXPECT_EQ(chip.GetFeatureCount(), 4u);
}

// Pseudo registers may repeat an index or go backwards without a message. Register 12 at the end
// is compared with the real register 10, not with FC or 04 in between.
TEST(Loader, PseudoRegistersStandOutsideTheOrder) {
    TestChip chip;
    chip.Load(Doc({R"(<REGISTER REG="10" LEXNAME="A" NAME="a"/>)", R"(<REGISTER REG="FC" LEXNAME="D" NAME="d" FAKEREG="y"/>)",
                   R"(<REGISTER REG="FC" LEXNAME="E" NAME="e" FAKEREG="y"/>)",
                   R"(<REGISTER REG="04" LEXNAME="F" NAME="f" FAKEREG="y"/>)",
                   R"(<REGISTER REG="12" LEXNAME="B" NAME="b"/>)"}));
    EXPECT_EQ(chip.Errors(), "");
    EXPECT_EQ(chip.GetRegisterRecord(0).RegEnd, 0x10u);
    // Record 4 is register 12, as the pseudo registers take up records of their own.
    EXPECT_EQ(chip.GetRegisterRecord(4).RegEnd, 0x12u);
    EXPECT_EQ(chip.GetRegisterRecord(0).BitWidth, 16u);  // 4 x the default value width
}

// Collects the tolerant side of the attribute parser: an underscore inside a number is skipped,
// letters that are not hexadecimal digits add nothing, an unknown attribute is ignored, and
// LEXNAME and FULLNAME supply the two names even with a KEYNAME present.
TEST(Loader, AttributeSyntax) {
    TestChip chip;
    chip.Load(Doc({R"(<REGISTERS DEFAULTINDEXWIDTH="2" DEFAULTVALUEWIDTH="2">)",
                   R"(<REGISTER KEYNAME="K" LEXNAME="LEX" FULLNAME="Full" REG="1_0" DEFAULT="00zz" ACCESS="wo" UNKNOWN="x"/>)",
                   "</REGISTERS>",
                   R"(<FEATURE KEYNAME="a" TYPE="addr" RADIX="dec" REG="10"/>)",
                   R"(<FEATURE KEYNAME="b" TYPE="list" REG="10"><FEATUREVALUE INDEX="5" TOINDEX="2" VALUE="v"/>)"
                   R"(<FEATUREVALUE INDEX="6" TOINDEX="9" READVALUE="r"/></FEATURE>)",
                   R"(<FEATURE KEYNAME="c" TYPE="numb" RADIX="bin" OFFSETOF="base" OP1="/4" STEP="" MIN=""/>)"}));
    EXPECT_EQ(chip.Errors(), "");
    EXPECT_EQ(chip.GetIndexWidth(), 2);
    const RegisterDef& r = chip.GetRegisterRecord(0);
    EXPECT_EQ(r.LexName, "LEX");
    EXPECT_EQ(r.Name, "Full");
    EXPECT_EQ(r.Reg, 0x10u);
    EXPECT_EQ(r.Default, 0u);
    // The enclosing REGISTERS element sets a value width of 2 hexadecimal digits, and 2 * 4 makes
    // 8 bits.
    EXPECT_EQ(r.BitWidth, 8u);
    EXPECT_TRUE(r.WriteOnly);
    EXPECT_EQ(chip.GetFeatureRecord(0).Radix, 16);  // an address stays hexadecimal
    const FeatureDef& b = chip.GetFeatureRecord(1);
    ASSERT_EQ(b.NumValues, 2u);
    EXPECT_EQ(b.Values[0].ToIndex, 5u);  // raised to INDEX
    EXPECT_EQ(b.Values[1].ToIndex, 9u);
    const FeatureDef& c = chip.GetFeatureRecord(2);
    EXPECT_EQ(c.Radix, 2);
    EXPECT_EQ(c.OffsetOf, OFFSET_BASE);
    EXPECT_EQ(c.Op1.op, '/');
    EXPECT_EQ(c.Op1.n, 4u);
    EXPECT_EQ(c.Step, 0u);
    // An empty MIN still counts as given, while an empty STEP on the line above simply yields 0.
    // Presence and value are therefore separate questions.
    EXPECT_TRUE(c.HasMin);
}

// INDEXOF="lut" is completed with ADDR and DATA to find the two features lutADDR and lutDATA, and
// their registers become the index and data registers of the entry.
TEST(Loader, IndexedFeaturesFindTheirRegisterPair) {
    TestChip chip;
    chip.Load(Doc({R"(<REGISTERS DEFAULTINDEXWIDTH="2" DEFAULTVALUEWIDTH="4">)", R"(<REGISTER REG="A0" LEXNAME="I" NAME="i"/>)",
                   R"(<REGISTER REG="A2" LEXNAME="D" NAME="d" BITWIDTH="8"/>)", "</REGISTERS>",
                   R"(<FEATURE KEYNAME="lutADDR" TYPE="numb" REG="A0"/>)", R"(<FEATURE KEYNAME="lutDATA" TYPE="numb" REG="A2"/>)",
                   R"(<FEATURE KEYNAME="entry" TYPE="numb" REG="1A2" INDEXOF="lut" MASK="00F0"/>)"}));
    const FeatureDef& f = chip.GetFeatureRecord(2);
    EXPECT_TRUE(f.Indexed);
    EXPECT_EQ(f.IndexAddrReg, 0xA0u);
    EXPECT_EQ(f.IndexDataReg, 0xA2u);
    // The default of 4 hexadecimal digits gives 16 bits and so FFFF, even though the data register
    // A2 itself is only 8 bits wide.
    EXPECT_EQ(f.IndexMask, 0xFFFFu);  // REG came before INDEXOF, but 1A2 is no register: default width
}

// Element b lacks its closing bracket, so reading stops there. Feature a stays, b is not stored, c
// is never reached, and the error text stays empty.
TEST(Loader, SyntaxErrorEndsThePassAndKeepsWhatWasRead) {
    TestChip chip;
    chip.Load(Doc({R"(<FEATURE KEYNAME="a" TYPE="numb"/>)", R"(<FEATURE KEYNAME="b" TYPE="numb"/)",
                   R"(<FEATURE KEYNAME="c" TYPE="numb"/>)"}));
    EXPECT_EQ(chip.GetFeatureCount(), 1u);
    EXPECT_EQ(chip.Errors(), "");
}

TEST(Loader, ElementsMayStandAnywhereAndLinesAreJoinedWithoutLineEnds) {
    TestChip chip;
    // TYPE is indented because the lines are joined with nothing in between; without those spaces
    // it would run into the KEYNAME attribute. The product sits inside an unknown element and is
    // still picked up.
    chip.Load({"<?xml version=\"1.0\"?>", "<CHIPDEF>", "<FEATURE KEYNAME=\"a\"", "  TYPE=\"numb\"", "/>", "<X><PRODUCT KEYNAME=\"p\" NAME=\"n\" DESC=\"d\"/></X>", "</CHIPDEF>"});
    EXPECT_EQ(chip.GetFeatureCount(), 1u);
    EXPECT_EQ(chip.GetFeatureRecord(0).Type, FT_NUMB);
    EXPECT_EQ(chip.GetProductCount(), 1u);
}

// The second document has a list without values, which would be reported if it were read. The
// empty error text and the unchanged count show that the second load is ignored as a whole.
TEST(Loader, LoadingTwiceChangesNothing) {
    TestChip chip;
    chip.Load(Doc({kProduct, R"(<FEATURE KEYNAME="a" TYPE="numb"/>)"}));
    chip.Load(Doc({kProduct, R"(<FEATURE KEYNAME="b" TYPE="list"/>)", R"(<FEATURE KEYNAME="c" TYPE="numb"/>)"}));
    EXPECT_EQ(chip.GetFeatureCount(), 1u);
    EXPECT_EQ(chip.GetProductCount(), 1u);
    EXPECT_EQ(chip.Errors(), "");
}

TEST(Loader, MessagesThatDoNotFitAreDropped) {
    std::vector<std::string> body;
    // An unknown TYPE message for x takes 38 characters, so 200 of them would need 7600 and cannot
    // fit into the error text.
    for (int i = 0; i < 200; ++i) body.push_back(R"(<FEATURE KEYNAME="x" TYPE="bad"/>)");
    TestChip chip;
    chip.Load(Doc(body));
    std::string errors = chip.Errors();
    EXPECT_LE(errors.size(), 4095u);
    // The lower bound, 3779, makes sure that messages are dropped only once the room is nearly
    // used up and not much earlier.
    EXPECT_GT(errors.size(), 4095u - 256u - 60u);
    EXPECT_EQ(errors.rfind("\n"), errors.size() - 1);  // whole messages only
}

// The name ends at the first character that is not allowed, so "bad-name" is stored as "bad". The
// message quotes the full name, and the feature is kept instead of being refused.
TEST(Loader, BadKeyNameCharacterIsReported) {
    CheckCapture capture;
    CheckCapture::Clear();
    TestChip chip;
    chip.Load(Doc({R"(<FEATURE KEYNAME="bad-name" TYPE="numb"/>)"}));
    EXPECT_EQ(CheckCapture::Conditions().size(), 1u);
    EXPECT_NE(chip.Errors().find("bad-name"), std::string::npos);
    EXPECT_EQ(chip.GetFeatureRecord(0).KeyName, "bad");
}

TEST(Loader, SpanLimitsAreAssembledFromTheParts) {
    TestChip chip;
    chip.Load(Doc({R"(<FEATURE KEYNAME="saddr" TYPE="numb" REG="span"/>)", R"(<FEATURE KEYNAME="saddrB0" TYPE="numb" REG="42" MASK="00FF"/>)",
                   R"(<FEATURE KEYNAME="saddrB1" TYPE="numb" REG="42" MASK="FF00"/>)",
                   R"(<FEATURE KEYNAME="saddrB2" TYPE="numb" REG="44" MASK="0007"/>)",
                   R"(<FEATURE KEYNAME="off" TYPE="numb" REG="span" OP1="+1"/>)", R"(<FEATURE KEYNAME="offB0" TYPE="numb" REG="50" MASK="000F"/>)",
                   R"(<FEATURE KEYNAME="offB1" TYPE="numb" REG="52" MASK="0030"/>)"}));
    // The parts follow their span in the document, so the limits of the span can only be worked
    // out once everything has been read.
    chip.CompleteSpanLimits();
    // The parts B0, B1 and B2 are stacked from the low end by width, 8 + 8 + 3 = 19 bits, which
    // gives 7FFFF.
    EXPECT_EQ(chip.GetMax("saddr"), 0x7FFFFu);
    EXPECT_EQ(chip.GetMin("saddr"), 0u);
    // Here 4 and 2 bits make 6, so the raw maximum is 3F and +1 raises it to 40. The place of a
    // part inside its register does not matter: mask 0030 counts as two bits. The same +1 lifts
    // the minimum to 1.
    EXPECT_EQ(chip.GetMax("off"), 0x40u);
    EXPECT_EQ(chip.GetMin("off"), 1u);
}

}  // namespace
