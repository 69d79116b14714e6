// Acquisition, INIT and the register table on the simulated board.
#include <cstring>

#include "hcl/Acquire.h"
#include "hcl/Hcl.h"
#include "shell/HclCommands.h"
#include "shell/Startup.h"
#include "hcl/HclData.h"
#include "hcl/Lut.h"
#include "simdriver/SimDriver.h"
#include "support/CaptureOutput.h"
#include "tests/hcl/FakeBridge.h"

namespace hcltest {
namespace {

// Runs a command handler on `words`.
bool RunCommand(CommandHandler handler, std::initializer_list<const char*> words) {
    // The array is static and so keeps its contents between calls. Clear() has to run first, or
    // words of an earlier, longer command could still lie behind argc.
    static ArgVector argv;
    argv.Clear();
    int argc = 0;
    // snprintf cuts a word at kArgWordSize - 1 characters and terminates it. argc ends as the
    // number of words, with the command's own name in argv[0].
    for (const char* w : words) std::snprintf(argv[argc++], kArgWordSize, "%s", w);
    Value result;
    return handler(argc, argv, result);
}

// Gives each test a freshly acquired simulated board, scripted answers to console prompts and a
// copy of the global configuration block. SetUp saves the block before anything else, so TearDown
// can put it back even when the acquisition assertion fails. Tests may therefore edit seHclData
// freely.
class Init : public ::testing::Test {
protected:
    void SetUp() override {
        std::memcpy(&savedBlock, &seHclData, sizeof savedBlock);
        hcl::ConsoleIo io;
        io.readKey = [this] {
            // A prompt with no scripted answer fails the test, but still returns 'n' so that the
            // code under test carries on instead of waiting for a key.
            if (keys.empty()) {
                ADD_FAILURE() << "unexpected assertion prompt";
                return int{'n'};
            }
            int k = keys.front();
            keys.pop_front();
            return k;
        };
        hcl::SetConsoleIo(io);
        // seAcquireController() does nothing when the controller is already acquired, so the state
        // is cleared before the new driver is installed.
        seClearAcquired();
        hcl::SetUsbDriver(simdriver::MakeSimDriver());
        board().chip().SetTimeSource(nullptr);
        // The board comes from a free function and does not belong to the fixture, so register
        // values left by an earlier test have to be reset here.
        board().chip().ResetRegisters();
        // A non-zero fill lets tests tell cleared memory (0x00) from memory that INIT left alone
        // (0x5A).
        std::memset(board().chip().memory(), 0x5A, sim::kDisplayMemorySize);
        vorntest::CaptureOutput capture;
        ASSERT_EQ(seAcquireController(), 1);
        acquireOutput = capture.Take();
    }
    void TearDown() override {
        std::memcpy(&seHclData, &savedBlock, sizeof savedBlock);
        seClearAcquired();
        hcl::SetUsbDriver(nullptr);
        // The key reader captures this fixture's address, so it has to be removed before the
        // fixture is destroyed.
        hcl::ResetConsoleIo();
    }
    sim::Board& board() { return simdriver::SimBoard(); }
    // Runs INIT, checks its return value against `expect` and returns what it printed. The check
    // is not fatal, so the caller still gets the text to compare after a mismatch.
    std::string RunInit(std::initializer_list<const char*> words, bool expect = true) {
        vorntest::CaptureOutput capture;
        EXPECT_EQ(RunCommand(shell::CmdInit, words), expect);
        return capture.Take();
    }
    // Replaces the whole register table. The caller supplies the closing riREGEND entry, and the
    // entries must fit into Regs because the copy loop does not check.
    void SetRegsTable(std::initializer_list<HclRegEntry> entries) {
        std::memset(seHclData.Regs, 0, sizeof seHclData.Regs);
        std::size_t i = 0;
        for (const HclRegEntry& e : entries) seHclData.Regs[i++] = e;
        // The checksum is computed after the last change to the table; with a stale one INIT would
        // stop at its CRC check and write no registers.
        seHclData.HclCRC = seComputeHclCrc();
    }

    HclData savedBlock;
    // Answers to assertion prompts, taken from the front, one per prompt.
    std::deque<int> keys;
    std::string acquireOutput;
};

TEST_F(Init, AcquisitionConfiguresTheBridge) {
    // This text was captured in SetUp, where the acquisition took place.
    EXPECT_NE(acquireOutput.find("\nCSCL:MGE 0 Regs: 0x40 0x55 0x55 0xdf 0x00 0x00\nCSCL:MGE 1 Regs: "),
              std::string::npos);
    EXPECT_NE(acquireOutput.find("\nCSCL HW revision 2\n"), std::string::npos);
    EXPECT_EQ(seGetAcquiredWord(), 255u);
    EXPECT_TRUE(seIsAcquired());
    vorntest::CaptureOutput capture;
    EXPECT_EQ(seAcquireController(), 1);  // already acquired: nothing happens
    EXPECT_EQ(capture.Take(), "");
    char text[64];
    EXPECT_EQ(seGetLastErrorText(text, sizeof text), 0);
    EXPECT_STREQ(text, "There was no error detected");
}

TEST_F(Init, PlainInitProgramsTheRegisterTableAndTheLuts) {
    EXPECT_EQ(RunInit({"init"}),
              "   List of HCL Initialization Events:\n"
              "   - Registers initialized as per configured settings.\n"
              "   - LUT initialized.\n"
              "   - Video memory NOT cleared!\n");
    const sim::Chip& chip = board().chip();
    for (std::size_t i = 0; i < kHclRegsCount && HclRegIndex(i) != riREGEND; ++i) {
        uint16_t index = HclRegIndex(i);
        // Indices from riDELAYPLL up are delay entries and have no register to compare. Register
        // 0x10 is left out here and read back on its own below, where the result also shows the
        // PLL lock.
        if (index >= riDELAYPLL || index == 0x06 || index == 0x10) continue;
        uint16_t last = 0;
        // A register may occur several times in the table, and the last write wins. With 0x20 = 1
        // followed later by 0x20 = 2, the chip must hold 2, so the scan goes on to riREGEND and
        // keeps the last match.
        for (std::size_t j = i; HclRegIndex(j) != riREGEND; ++j)
            if (HclRegIndex(j) == index) last = HclRegValue(j);
        EXPECT_EQ(chip.StoredRegister(static_cast<uint8_t>(index)), last) << "REG[" << std::hex << index << "]";
    }
    EXPECT_EQ(chip.ReadRegister(0x10), 0x8001);  // PLL on and locked
    EXPECT_TRUE(chip.PllLocked());
    EXPECT_EQ(chip.ReadRegister(0x46), 320);
    EXPECT_EQ(chip.LutEntry(0, 0x80), 0x808080u);  // format 0: grey ramp
    EXPECT_EQ(chip.LutEntry(1, 0xFF), 0xFFFFFFu);
    EXPECT_EQ(chip.memory()[0x1234], 0x5A);
}

TEST_F(Init, OnlyVramChecksTheCrcAndClearsDisplayMemoryAlone) {
    // A marker value: if INIT wrote the register table in spite of ONLYVRAM, this register could
    // lose it.
    board().chip().WriteRegister(0x62, 0x0011);
    EXPECT_EQ(RunInit({"init", "onlyvram"}),
              "   List of HCL Initialization Events:\n"
              "   - Registers NOT initialized!\n"
              "   - LUT NOT initialized!\n"
              "   - All video memory cleared to 00h.\n");
    const uint8_t* memory = board().chip().memory();
    EXPECT_TRUE(std::all_of(memory, memory + sim::kDisplayMemorySize, [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(board().chip().ReadRegister(0x62), 0x0011);
    EXPECT_EQ(board().chip().LutEntry(0, 5), 0u);

    // Flipping one bit without recomputing HclCRC makes the block inconsistent. The upper-case
    // keyword also shows that case does not matter.
    seHclData.Regs[3].value ^= 1;  // CRC no longer matches
    EXPECT_EQ(RunInit({"init", "ONLYVRAM"}, false), "ERROR: Config CRC does not match configuration\n");
}

TEST_F(Init, KeywordRules) {
    struct Case {
        std::initializer_list<const char*> words;
        bool ok;
        const char* out;
    };
    // NO words take steps away from the default run, while ONLY words select steps and add up.
    // Mixing the two kinds is refused even when they concern different steps, as with NOCRC and
    // ONLYREGS. An unknown word is refused also after a valid one.
    const Case cases[] = {
        {{"init", "onlycrc"}, true,
         "   List of HCL Initialization Events:\n   - Registers NOT initialized!\n   - LUT NOT initialized!\n"
         "   - Video memory NOT cleared!\n"},
        {{"init", "noregs", "nolut"}, true,
         "   List of HCL Initialization Events:\n   - Registers NOT initialized!\n   - LUT NOT initialized!\n"
         "   - Video memory NOT cleared!\n"},
        {{"init", "NoRegs", "NoLcds", "NoVram"}, true,
         "   List of HCL Initialization Events:\n   - Registers NOT initialized!\n   - LUT initialized.\n"
         "   - Video memory NOT cleared!\n"},
        {{"init", "onlylut", "onlylcds"}, true,
         "   List of HCL Initialization Events:\n   - Registers NOT initialized!\n   - LUT initialized.\n"
         "   - Video memory NOT cleared!\n"},
        {{"init", "noregs", "onlylut"}, false, "ERROR: INIT cannot combine NOflags with ONLYflags.\n"},
        {{"init", "nocrc", "onlyregs"}, false, "ERROR: INIT cannot combine NOflags with ONLYflags.\n"},
        {{"init", "noram"}, false, "ERROR: Invalid/missing argument.\n"},
        {{"init", "onlyregs", "x"}, false, "ERROR: Invalid/missing argument.\n"},
    };
    for (const Case& c : cases) {
        // The first word after "init" labels the case in a failure message.
        SCOPED_TRACE(*(c.words.begin() + 1));
        EXPECT_EQ(RunInit(c.words, c.ok), c.out);
    }
}

TEST_F(Init, HelpPage) {
    std::string help = RunInit({"init", "?"});
    // 43 characters cover the leading newline, the usage line with its newline and the blank that
    // starts the next line.
    EXPECT_EQ(help.substr(0, 43), "\n INIT [NOREGS] [NOLCDS] [NOLUT] [NOVRAM]\n ");
    EXPECT_NE(help.find(" ONLYCRC   - Only check CRC                 (don't do anything else).\n"), std::string::npos);
    EXPECT_EQ(help.substr(help.size() - 33), "\nDefault values for INIT: NOVRAM\n");
}

TEST_F(Init, CrcGuardsTheChip) {
    seHclData.Regs[10].value = 0x0045;  // a byte after 214h changed by a configuration tool
    // Sets the register to a value different from the table's 0x0045, so that the read after the
    // refused INIT proves nothing was written.
    board().chip().WriteRegister(0x20, 0x0000);
    EXPECT_EQ(RunInit({"init"}, false), "ERROR: Config CRC does not match configuration\n");
    EXPECT_EQ(board().chip().ReadRegister(0x20), 0x0000);  // untouched
    EXPECT_EQ(RunInit({"init", "nocrc"}).substr(0, 37), "   List of HCL Initialization Events:");
    EXPECT_EQ(board().chip().ReadRegister(0x20), 0x0045);

    std::strcpy(seHclData.szConfigString, "Panel 320x240");  // not covered by the CRC
    // With the table value back, the stored CRC matches again although the configuration string is
    // still changed.
    seHclData.Regs[10].value = savedBlock.Regs[10].value;
    EXPECT_EQ(RunInit({"init", "onlycrc"}).substr(0, 37), "   List of HCL Initialization Events:");

    // A stored CRC of zero counts as "not configured" and gets its own message and error number 4
    // instead of the mismatch text. NOCRC passes this check too.
    seHclData.HclCRC = 0;
    EXPECT_EQ(RunInit({"init"}, false), "ERROR: This program has not been configured\n");
    EXPECT_EQ(seGetLastError(), 4);
    EXPECT_EQ(RunInit({"init", "nocrc", "noregs"}).substr(0, 37), "   List of HCL Initialization Events:");
}

TEST_F(Init, NotAcquired) {
    seClearAcquired();
    EXPECT_EQ(RunInit({"init"}, false), "ERROR: The controller has not been acquired\n");
    EXPECT_EQ(seGetLastError(), 7);
}

TEST_F(Init, TableEndingAtOnceStillReportsTheRegisters) {
    // The entry behind riREGEND must not reach the chip. The recording catches bus traffic, so an
    // empty list proves that no register was written, although the event list still reports them
    // as initialized.
    SetRegsTable({{riREGEND, 0}, {0x20, 0x1234}});
    board().StartRecording();
    EXPECT_EQ(RunInit({"init", "onlyregs"}),
              "   List of HCL Initialization Events:\n"
              "   - Registers initialized as per configured settings.\n"
              "   - LUT NOT initialized!\n"
              "   - Video memory NOT cleared!\n");
    board().StopRecording();
    EXPECT_TRUE(board().TakeTransactions().empty());
}

TEST_F(Init, RegisterWritesOfTheTableAreEchoed) {
    // Delay entries sit between the register writes to show that they produce no echo line; the
    // expected text holds just the writes to 0020 and 0022.
    SetRegsTable({{0x20, 0x004D}, {riDELAYON, 100}, {0x22, 0x0001}, {riDELAYOFF, 0}, {riREGEND, 0}});
    seSetDebugWrites(true);
    std::string out = RunInit({"init", "onlyregs"});
    // The echo switch outlives the test, so it is turned off again before the output is checked.
    seSetDebugWrites(false);
    EXPECT_EQ(out.substr(0, out.find("   - Registers")),
              "   List of HCL Initialization Events:\n   TEST [0020] W:004D\n   TEST [0022] W:0001\n");
}

TEST_F(Init, PllWaitIsSkippedWhenBypassedAndBoundedOtherwise) {
    // With 0x0002 in register 0x10 the PLL is bypassed and the delay entry must not wait for a
    // lock. The key queue is empty, so a prompt would also fail the test through readKey.
    SetRegsTable({{0x10, 0x0002}, {riDELAYPLL, 0x09C4}, {riREGEND, 0}});
    EXPECT_EQ(RunInit({"init", "onlyregs"}).find("ASSERT"), std::string::npos);

    SetRegsTable({{0x10, 0x0000}, {riDELAYPLL, 0x09C4}, {0x20, 0x0008}, {riREGEND, 0}});  // PLL off: never locks
    // Exactly one answer is queued, so a second prompt would be reported as a failure.
    keys = {'n'};
    std::string out = RunInit({"init", "onlyregs"});
    EXPECT_NE(out.find("ASSERT - seInitializeController() PLL did not lock within 1000 ms.\nAbort [Y]: "),
              std::string::npos);
    EXPECT_EQ(board().chip().ReadRegister(0x20), 0x0008);  // carried on after 'n'
}

TEST_F(Init, AcquisitionFailureAndItsHint) {
    seClearAcquired();
    auto fake = std::make_unique<FakeDriver>();
    fake->openOk = false;
    hcl::SetUsbDriver(std::move(fake));
    vorntest::CaptureOutput capture;
    EXPECT_EQ(seAcquireController(), 0);
    EXPECT_NE(capture.Take().find(" failed to open\n"), std::string::npos);
    EXPECT_FALSE(seIsAcquired());
    EXPECT_EQ(seGetAcquiredWord(), 0u);
    char text[81];
    EXPECT_EQ(seGetLastErrorText(text, sizeof text), 3);
    EXPECT_STREQ(text, "ERROR: Unable to locate the USB adapter");
    EXPECT_NE(std::string(seGetLastErrorHint()).find("VORN_ADAPTER=sim"), std::string::npos);
    // Ten bytes hold nine characters and the terminator, so the message is cut after "ERROR: Un".
    char shortText[10];
    seGetLastErrorText(shortText, sizeof shortText);
    EXPECT_STREQ(shortText, "ERROR: Un");
    {
        vorntest::CaptureOutput quiet;
        EXPECT_EQ(seReadReg16(0x20), 0u);  // no table: refused
    }
}

TEST_F(Init, WithoutTheUsbAdapterFlagNothingIsInstalled) {
    seClearAcquired();
    // Without this flag acquisition reports success but leaves the controller unacquired and the
    // acquired word at 0. TearDown restores the flag with the rest of the block.
    seHclData.Flags &= ~sefADAPTER_USB;
    EXPECT_EQ(seAcquireController(), 1);
    EXPECT_FALSE(seIsAcquired());
    EXPECT_EQ(seGetAcquiredWord(), 0u);
}

}  // namespace
TEST_F(Init, ClearingDisplayMemoryLeavesTheTablesJustProgrammed) {
    // Two ONLY words combine here. SetUp filled the memory with 0x5A and reset the registers, so
    // both the grey ramp in the LUT and the zeros in memory must come from this one run.
    EXPECT_EQ(RunInit({"init", "onlylut", "onlyvram"}),
              "   List of HCL Initialization Events:\n"
              "   - Registers NOT initialized!\n"
              "   - LUT initialized.\n"
              "   - All video memory cleared to 00h.\n");
    const sim::Chip& chip = board().chip();
    EXPECT_EQ(chip.LutEntry(0, 0x80), 0x808080u);
    EXPECT_EQ(chip.LutEntry(1, 0xFF), 0xFFFFFFu);
    const uint8_t* memory = chip.memory();
    EXPECT_TRUE(std::all_of(memory, memory + sim::kDisplayMemorySize, [](uint8_t b) { return b == 0; }));
}

TEST_F(Init, AnAdapterThatMayNotBeOpenedIsReportedAsAPermissionProblem) {
    seClearAcquired();
    auto fake = std::make_unique<FakeDriver>();
    fake->openOk = false;
    // openOk alone stands for a missing adapter; together with accessDenied it stands for one that
    // is present but may not be opened. The two cases must give different messages, and the test
    // checks that neither prints the other's.
    fake->accessDenied = true;  // what libusb says without the udev rule
    hcl::SetUsbDriver(std::move(fake));
    vorntest::CaptureOutput capture;
    EXPECT_FALSE(shell::StartupAcquire());  // the program then ends with status 1
    const std::string out = capture.Take();
    EXPECT_NE(out.find("ERROR: The USB adapter 1209:5264 was found, but this user is not permitted to open it.\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("60-vorn.rules"), std::string::npos);
    EXPECT_NE(out.find("sudo install -m 644 packaging/60-vorn.rules /etc/udev/rules.d/"), std::string::npos);
    EXPECT_EQ(out.find("Unable to locate"), std::string::npos) << "the adapter is there: " << out;

    // No adapter at all is still reported as before.
    seClearAcquired();
    auto none = std::make_unique<FakeDriver>();
    none->openOk = false;
    hcl::SetUsbDriver(std::move(none));
    vorntest::CaptureOutput again;
    EXPECT_FALSE(shell::StartupAcquire());
    const std::string missing = again.Take();
    EXPECT_NE(missing.find("ERROR: Unable to locate the USB adapter\n"), std::string::npos) << missing;
    EXPECT_EQ(missing.find("permitted"), std::string::npos);
}

}  // namespace hcltest
