// Two emulated adapters with different serial numbers: KQ9BOARD picks one by
// its place in the order of boards (bus, then port path), VORN_USB_SERIAL by
// its serial number, /list shows them, and the bridge lock is named after the
// board that was resolved.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>
#include <sstream>
#include <string>

#include "UsbTestbed.h"

namespace {

using vorntest::Has;
using vorntest::TempDir;

// Runs the program on emulated adapters and works out from the traffic each one received which was
// opened. The parameterized test sets the environment of a Choice, reads one register, then checks
// the transfer counts and the lock file. The other two tests cover a serial number that matches
// nothing and the adapter listing. SER-B comes first on purpose of the checks: board order follows
// the port, so sorting by serial number would give a different result.
const std::vector<std::string> kTwoAdapters = {"--adapter", "SER-B", "--adapter", "SER-A"};

// Requests each adapter received (serial number -> OUT transfers).
std::map<std::string, long> Traffic(const std::string& stats) {
    // Each line is read as serial, word, number, word, count. Counts are added up, so a serial
    // that appears on several lines gets their total.
    std::map<std::string, long> out;
    std::istringstream in(stats);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string serial, word;
        long marker = 0, urbs = 0;
        words >> serial >> word >> marker >> word >> urbs;
        out[serial] += urbs;
    }
    return out;
}

bool Exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// The environment to set, the serial numbers that must and must not see traffic, and the lock file
// expected in the session's directory.
struct Choice {
    const char* name;
    std::map<std::string, std::string> env;
    const char* chosen;
    const char* other;
    const char* lock;
};

class UsbChoice : public ::testing::TestWithParam<Choice> {};

TEST_P(UsbChoice, OpensTheAdapterAskedFor) {
    SKIP_WITHOUT_USB_EMULATION();
    const Choice& c = GetParam();
    TempDir dir;
    std::vector<std::string> testbed = kTwoAdapters;
    testbed.insert(testbed.end(), {"--stats", dir.path() + "/stats.txt"});
    vorntest::SessionOptions o = usbtest::InTestbed(dir, testbed);
    for (const auto& [k, v] : c.env) o.env[k] = v;
    // The register read makes the program talk to the adapter it opened; q then ends the session.
    vorntest::RunResult r = vorntest::RunPiped(o, "x16 10\nq\n");
    ASSERT_EQ(r.status, 0) << r.output;
    auto traffic = Traffic(dir.Read("stats.txt"));
    EXPECT_GT(traffic[c.chosen], 0) << dir.Read("stats.txt");
    // operator[] yields 0 for a serial missing from the statistics, so an adapter that was never
    // touched passes here and would fail the check above.
    EXPECT_EQ(traffic[c.other], 0) << dir.Read("stats.txt");
    EXPECT_TRUE(Exists(dir.path() + "/" + c.lock)) << c.lock;
}

// BySerial expects lock 1 although no board number is given: SER-A is second in board order, and
// the lock takes its number from there.
INSTANTIATE_TEST_SUITE_P(
    Usb, UsbChoice,
    ::testing::Values(Choice{"Unset", {}, "SER-B", "SER-A", "52380MGEMutex0"},
                      Choice{"BoardZeroSpelledOddly", {{"KQ9BOARD", "0x"}}, "SER-B", "SER-A", "52380MGEMutex0"},
                      Choice{"BoardOne", {{"KQ9BOARD", "1"}}, "SER-A", "SER-B", "52380MGEMutex1"},
                      Choice{"BySerial", {{"VORN_USB_SERIAL", "SER-A"}}, "SER-A", "SER-B", "52380MGEMutex1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UsbChoice, SerialNumberNotThereIsNotFound) {
    SKIP_WITHOUT_USB_EMULATION();
    TempDir dir;
    vorntest::SessionOptions o = usbtest::InTestbed(dir, kTwoAdapters);
    // Neither adapter has this serial number, so the program must exit with status 1 and not fall
    // back to another board.
    o.env["VORN_USB_SERIAL"] = "SER-C";
    vorntest::RunResult r = vorntest::RunPiped(o, "q\n");
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_TRUE(Has(r.output, "No USB bridge adapter 1209:5264 was found with serial number SER-C.")) << r.output;
}

TEST(UsbList, ListsTheAdaptersInBoardOrder) {
    SKIP_WITHOUT_USB_EMULATION();
    TempDir dir;
    // The busy adapter must still be listed, in its place as board 2.
    std::vector<std::string> testbed = {"--adapter", "SER-B", "--adapter", "SER-A", "--adapter", "SER-D,busy"};
    for (const char* sw : {"/list", "--list"}) {
        SCOPED_TRACE(sw);
        // The input is empty, so the program has to finish without a q command.
        vorntest::RunResult r = vorntest::RunPiped(usbtest::InTestbed(dir, testbed, {sw}), "");
        EXPECT_EQ(r.status, 0) << r.output;
        const std::string product = "KQ952xxx USB bridge (emulated)";
        EXPECT_TRUE(Has(r.output, "Board  Bus  Port path    Serial number            Product\n")) << r.output;
        EXPECT_TRUE(Has(r.output, "0      001  1-1          SER-B                    " + product + "\n"
                                  "1      001  1-2          SER-A                    " + product + "\n"
                                  "2      001  1-3          SER-D                    " + product + "\n"))
            << r.output;
        EXPECT_FALSE(Has(r.output, "CSCL")) << "listing must not open the bridge";
    }
}

}  // namespace
