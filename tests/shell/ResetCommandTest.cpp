// RESET: board numbers, KQ9BOARD, re-acquisition and every message.
#include <cstdlib>

#include "hcl/Acquire.h"
#include "hcl/Hcl.h"
#include "shell/HclCommands.h"
#include "hcl/HclData.h"
#include "support/CaptureOutput.h"
#include "tests/hcl/FakeBridge.h"

namespace hcltest {
namespace {

// Runs RESET against a FakeDriver that has its own board, starting from board 0 with the
// controller acquired. The KQ9BOARD variable belongs to the whole process, so it is saved and put
// back. Unlike the Init fixture, this one does not save seHclData.
class Reset : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* b = std::getenv("KQ9BOARD")) saved = b;
        unsetenv("KQ9BOARD");
        seClearAcquired();
        auto d = std::make_unique<FakeDriver>();
        // The plain pointer is taken before ownership moves to hcl. It lets tests inspect or
        // change the driver, and may be used until another driver is installed.
        driver = d.get();
        driver->board = std::make_unique<sim::Board>();
        hcl::SetUsbDriver(std::move(d));
        vorntest::CaptureOutput quiet;
        ASSERT_EQ(seAcquireController(), 1);
    }
    void TearDown() override {
        seClearAcquired();
        hcl::SetUsbDriver(nullptr);
        // An empty saved string means the variable was unset or empty before the test; both end as
        // unset.
        if (saved.empty()) unsetenv("KQ9BOARD");
        else setenv("KQ9BOARD", saved.c_str(), 1);
    }
    std::string Reset_(std::initializer_list<const char*> words, bool expect) {
        ArgVector argv;
        int argc = 0;
        for (const char* w : words) std::snprintf(argv[argc++], kArgWordSize, "%s", w);
        Value result;
        vorntest::CaptureOutput capture;
        EXPECT_EQ(shell::CmdReset(argc, argv, result), expect);
        return capture.Take();
    }
    // Replaces the register report printed during acquisition with a fixed marker, so tests can
    // compare the remaining text exactly. The cut runs from "\nCSCL:MGE 0" through the end of the
    // revision line: "A\nCSCL:MGE 0 ...\nCSCL HW revision 2\n B" becomes "A<configuration> B".
    // Text lacking either mark comes back unchanged.
    static std::string Configuration(const std::string& out) {
        auto a = out.find("\nCSCL:MGE 0");
        auto b = out.find("CSCL HW revision");
        if (a == std::string::npos || b == std::string::npos) return out;
        return out.substr(0, a) + "<configuration>" + out.substr(out.find('\n', b) + 1);
    }
    FakeDriver* driver = nullptr;
    std::string saved;
};

TEST_F(Reset, ToAnotherBoard) {
    EXPECT_EQ(Configuration(Reset_({"reset", "usb", "5"}, true)),
              " USB Transport Layer, Current board number is 0\n"
              " Resetting the Transport layer...<configuration> done. Current board number is 5\n");
    ASSERT_NE(std::getenv("KQ9BOARD"), nullptr);
    EXPECT_STREQ(std::getenv("KQ9BOARD"), "5");
    EXPECT_EQ(driver->openedNames.back(), "\\\\.\\ezusb-5");
    EXPECT_TRUE(seIsAcquired());
    // A RESET without a number stays on the board chosen before; 48 characters are exactly its
    // first line.
    EXPECT_EQ(Reset_({"reset"}, true).substr(0, 48), " USB Transport Layer, Current board number is 5\n");
}

TEST_F(Reset, SameBoardOnlyReopens) {
    std::size_t opens = driver->openedNames.size();
    std::string out = Configuration(Reset_({"reset", "usb", "0"}, true));
    EXPECT_EQ(out, " USB Transport Layer, Current board number is 0\n"
                   " Resetting the Transport layer...<configuration> done. Current board number is 0\n");
    // Exactly one more open shows that the device was reopened once, even though the board number
    // did not change.
    EXPECT_EQ(driver->openedNames.size(), opens + 1);
    EXPECT_EQ(std::getenv("KQ9BOARD"), nullptr);  // not set by a reset to the current board
}

TEST_F(Reset, Refusals) {
    struct Case {
        std::initializer_list<const char*> words;
        const char* out;
    };
    // A number outside 0 to 7 is named in the failure text. A word that is no number, or has too
    // many digits, gives the argument error after the progress text, while a surplus word is
    // refused before anything else is printed.
    const Case cases[] = {
        {{"reset", "usb", "8"},
         " USB Transport Layer, Current board number is 0\n Resetting the Transport layer... failed. 8 is an invalid "
         "board number\n"},
        {{"reset", "usb", "-1"},
         " USB Transport Layer, Current board number is 0\n Resetting the Transport layer... failed. -1 is an invalid "
         "board number\n"},
        {{"reset", "usb", "x1"},
         " USB Transport Layer, Current board number is 0\n Resetting the Transport layer...ERROR: Invalid/missing "
         "argument.\n"},
        {{"reset", "usb", "12345678901"},
         " USB Transport Layer, Current board number is 0\n Resetting the Transport layer...ERROR: Invalid/missing "
         "argument.\n"},
        {{"reset", "usb", "1", "2"}, "ERROR: Wrong number of arguments.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(*(c.words.begin() + 2));
        EXPECT_EQ(Reset_(c.words, false), c.out);
        EXPECT_TRUE(seIsAcquired());  // a refused reset leaves the controller as it was
    }
}

TEST_F(Reset, InvalidBoardVariable) {
    setenv("KQ9BOARD", "3", 1);
    // This first reset moves the driver to board 3, so the later check can tell a kept device name
    // from a return to board 0.
    Reset_({"reset"}, true);
    setenv("KQ9BOARD", "9", 1);
    std::string out = Reset_({"reset"}, true);
    // The text is cut just behind the first "...", which leaves out the configuration report.
    EXPECT_EQ(out.substr(0, out.find("...") + 3),
              " Invalid board number set by KQ9BOARD=9 \n Assume board number 0\n"
              " USB Transport Layer, Current board number is 0\n Resetting the Transport layer...");
    EXPECT_EQ(driver->openedNames.back(), "\\\\.\\ezusb-3");  // the digit stays as it was
}

TEST_F(Reset, PciTransportNameAndFailure) {
    uint32_t flags = seHclData.Flags;
    seHclData.Flags &= ~sefADAPTER_USB;
    std::string out = Reset_({"reset"}, true);
    // The flag is restored straight after the call, because TearDown does not do it and the next
    // reset here needs the USB path again.
    seHclData.Flags = flags;
    EXPECT_EQ(out, " PCI Transport Layer, Current board number is 0\n Resetting the Transport layer... done. Current "
                   "board number is 0\n");
    driver->openOk = false;
    out = Reset_({"reset"}, false);
    EXPECT_NE(out.find("failed to open\n failed\n"), std::string::npos) << out;
    // A failed open leaves the controller released, whereas a refused argument keeps it acquired.
    EXPECT_FALSE(seIsAcquired());
}

TEST_F(Reset, Help) {
    EXPECT_EQ(Reset_({"reset", "?"}, true),
              "\n RESET\n RESET USB\n RESET USB Number (0 to 7)\n\n Shows and resets the adapter transport layer.\n"
              " Adapters other than USB are not supported yet.\n\n");
}

}  // namespace
}  // namespace hcltest
