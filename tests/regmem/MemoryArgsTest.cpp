// The shared argument conventions of the memory and register commands.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "regmem/MemoryArgs.h"

namespace {

// Feeds words and argument strings straight into the parsing helpers and checks the values they
// hand back, with no session or board involved. A command word is split into letters and a bit
// width, and that split then decides the unit size in bytes, which in turn scales lengths typed
// with L. Ranges are read against a remembered RangeState, data lists from an argument vector
// whose word 0 is the command. Numbers in addresses and data are hexadecimal unless they end in t.
TEST(CommandWord, SplitsWhereTheLettersEnd) {
    struct Case {
        const char* word;
        const char* letters;
        bool hasSuffix;
        bool valid;
        uint32_t bits;
    };
    // The width is read as decimal: d12 means twelve and is refused, while the h in d10h makes it
    // 16. hasSuffix stays true for a refused suffix, which keeps a wrong width apart from no width
    // at all.
    for (Case c : {Case{"d", "d", false, false, 0}, Case{"d8", "d", true, true, 8}, Case{"xfb16", "xfb", true, true, 16},
                   Case{"r32", "r", true, true, 32}, Case{"x128", "x", true, true, 128},
                   Case{"d12", "d", true, false, 0}, Case{"d0", "d", true, false, 0},
                   Case{"d10h", "d", true, true, 16}, Case{"d8x", "d", true, false, 0},
                   Case{"bar 16", "bar", true, false, 0}}) {
        SCOPED_TRACE(c.word);
        regmem::CommandWord w = regmem::SplitCommandWord(c.word);
        EXPECT_EQ(w.letters, c.letters);
        EXPECT_EQ(w.hasSuffix, c.hasSuffix);
        EXPECT_EQ(w.suffixValid, c.valid);
        if (c.valid) {
            EXPECT_EQ(w.bits, c.bits);
        }
    }
}

TEST(CommandWord, MemoryCommandsTakeOnly8_16And32) {
    // The unit counts bytes while the suffix counts bits, so f32 gives 32 / 8 = 4.
    uint32_t unit = 2;
    EXPECT_TRUE(ApplyMemorySuffix(regmem::SplitCommandWord("f"), unit));
    EXPECT_EQ(unit, 2u);  // no suffix keeps the remembered size
    EXPECT_TRUE(ApplyMemorySuffix(regmem::SplitCommandWord("f32"), unit));
    EXPECT_EQ(unit, 4u);
    EXPECT_FALSE(ApplyMemorySuffix(regmem::SplitCommandWord("f24"), unit));
    // The splitter itself accepts 128, as x128 shows above, so this refusal comes from
    // ApplyMemorySuffix.
    EXPECT_FALSE(ApplyMemorySuffix(regmem::SplitCommandWord("f128"), unit));
    // A refused suffix must leave the unit as it was.
    EXPECT_EQ(unit, 4u);
}

TEST(Range, StartAddressShortcuts) {
    regmem::RangeState state{0x110, 0x10, 1};
    struct Case {
        const char* text;
        uint32_t start;
    };
    // Empty text continues at 0x110, one dot goes back by 0x10 to 0x100, and two dots go back by
    // twice that to 0xF0.
    for (Case c : {Case{"", 0x110}, Case{".", 0x100}, Case{"..", 0xF0}, Case{"200", 0x200}, Case{"10t", 10}}) {
        SCOPED_TRACE(c.text);
        uint32_t start = 0;
        ASSERT_TRUE(ReadStartAddress(c.text, state, start));
        EXPECT_EQ(start, c.start);
    }
    // Going back 0x20 from 8 would wrap around in uint32_t and give a huge address.
    regmem::RangeState nearZero{8, 0x10, 1};
    uint32_t start = 99;
    ASSERT_TRUE(ReadStartAddress("..", nearZero, start));
    EXPECT_EQ(start, 0u);  // stops at 0
    EXPECT_FALSE(ReadStartAddress("xyz", state, start));
}

TEST(Range, EndAddressOrLength) {
    regmem::RangeState state{0x110, 0x10, 1};
    struct Case {
        const char* text;
        uint32_t start, unit;
        bool ok;
        // 64 bits are needed: 0xFFFFFFFF units of 4 bytes make 0x3FFFFFFFC bytes.
        uint64_t length;
    };
    // L counts units, so L10 with unit 4 is 0x10 * 4 = 0x40 bytes. Empty text and a dot take the
    // remembered 0x10 bytes, which the unit does not scale. A plain number is an inclusive end
    // address: 10F - 100 + 1 = 0x10, and an end equal to the start still covers one whole unit. An
    // end below the start is refused.
    for (Case c : {Case{"L8", 0x100, 1, true, 8}, Case{"l8", 0x100, 2, true, 16}, Case{"L10", 0, 4, true, 0x40},
                   Case{"", 0x100, 1, true, 0x10}, Case{".", 0x100, 4, true, 0x10},
                   Case{"10F", 0x100, 1, true, 0x10}, Case{"100", 0x100, 2, true, 2},
                   Case{"FF", 0x100, 1, false, 0}, Case{"Lzz", 0x100, 1, false, 0},
                   Case{"LFFFFFFFF", 0, 4, true, 0x3FFFFFFFCull}}) {
        SCOPED_TRACE(c.text);
        uint64_t length = 0;
        EXPECT_EQ(ReadEndOrLength(c.text, state, c.start, c.unit, length), c.ok);
        if (c.ok) {
            EXPECT_EQ(length, c.length);
        }
    }
}

// Puts the command in slot 0 and reads from index 1, so a reported bad index of 1 means the first
// of the given words.
std::vector<uint32_t> List(std::initializer_list<const char*> words, bool& ok, int& bad) {
    ArgVector argv;
    int argc = 1;
    std::strcpy(argv[0], "f");
    for (const char* w : words) std::strcpy(argv[argc++], w);
    std::vector<uint32_t> values;
    bad = -1;
    ok = regmem::ReadDataList(argc, argv, 1, values, bad);
    return values;
}

TEST(DataList, NumbersAndTextsInOrder) {
    bool ok = false;
    int bad = 0;
    // Each character of a text becomes a value of its own, so these four words yield seven values.
    EXPECT_EQ(List({"12", "\"a\\tb\"", "10t", "'AB'"}, ok, bad),
              (std::vector<uint32_t>{0x12, 0x61, 0x09, 0x62, 10, 0x41, 0x42}));
    EXPECT_TRUE(ok);
    // Escapes, an unclosed text, and characters from 80h as signed bytes.
    EXPECT_EQ(List({"\"\\0\\a\\b\\n\\r\\q\\\\", "\"\x80\xff\""}, ok, bad),
              (std::vector<uint32_t>{0, 7, 8, 10, 13, 'q', '\\', 0xFFFFFF80u, 0xFFFFFFFFu}));
    EXPECT_TRUE(ok);
    // The other quote character is an ordinary character inside a text.
    EXPECT_EQ(List({"\"it's\""}, ok, bad), (std::vector<uint32_t>{'i', 't', '\'', 's'}));
}

TEST(DataList, FirstInvalidArgumentIsNamed) {
    struct Case {
        std::initializer_list<const char*> words;
        int bad;
    };
    // A closing quote has to end its word, so a trailing x spoils even an empty text. The index
    // belongs to the first bad word; later bad ones do not change it.
    for (const Case& c : {Case{{"1", "\"abc\"x", "zz"}, 2}, Case{{"1", "2", "zz", "qq"}, 3}, Case{{"\"\"x"}, 1}}) {
        bool ok = true;
        int bad = 0;
        List(c.words, ok, bad);
        EXPECT_FALSE(ok);
        EXPECT_EQ(bad, c.bad);
    }
}

TEST(DataList, At128Values) {
    ArgVector argv;
    int argc = 1;
    for (int i = 0; i < 126; ++i) std::strcpy(argv[argc++], "1");
    std::strcpy(argv[argc++], "zz");  // the last word of a full vector is still read
    std::vector<uint32_t> values;
    int bad = 0;
    EXPECT_FALSE(regmem::ReadDataList(argc, argv, 1, values, bad));

    // A text that does not fit into the 128 values makes its argument invalid.
    argc = 1;
    // 126 numbers and three characters would make 129 values, one too many, and the text sits in
    // slot 127.
    for (int i = 0; i < 126; ++i) std::strcpy(argv[argc++], "1");
    std::strcpy(argv[argc++], "\"abc\"");
    EXPECT_FALSE(regmem::ReadDataList(argc, argv, 1, values, bad));
    EXPECT_EQ(bad, 127);

    // Once 128 values are collected the remaining arguments are not read.
    argc = 1;
    // 125 + 3 is exactly 128, so the zz behind the text is never looked at.
    for (int i = 0; i < 125; ++i) std::strcpy(argv[argc++], "1");
    std::strcpy(argv[argc++], "\"abc\"");
    std::strcpy(argv[argc++], "zz");
    EXPECT_TRUE(regmem::ReadDataList(argc, argv, 1, values, bad));
    EXPECT_EQ(values.size(), 128u);
}

TEST(CharColumn, PrintableBytesLeastSignificantFirst) {
    EXPECT_EQ(regmem::CharColumn(0x00434241, 4), "ABC.");
    // With a size of 1 just the low byte FF counts; the bit above it is ignored.
    EXPECT_EQ(regmem::CharColumn(0x1FF, 1), ".");
    // 20h and 7Eh are the outermost printable codes; 1Fh and 7Fh in the next check lie just
    // outside.
    EXPECT_EQ(regmem::CharColumn(0x7E20, 2), " ~");
    EXPECT_EQ(regmem::CharColumn(0x7F1F, 2), "..");
}

}  // namespace
