// The USB path, measured at the emulated adapter (tests/usb/testbed):
//  1. what each operation costs on the bus: USB transfers and payload bytes
//     per register read, per 384 KiB block write and per block read, and for
//     a 320x240 RGB 8:8:8 frame drawn by SHOW and loaded by FLOAD;
//  2. from those counts, what a frame costs on USB 2.0 high speed and the
//     frame rate SHOW and FLOAD can reach on a real board;
//  3. VORN through libusb to the emulated adapter against VORN_ADAPTER=sim,
//     the same commands in the same run (the anchor), as a ratio.
// Never fails the run: where the emulation cannot start it says why.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "BenchTiming.h"

namespace {

// USB 2.0 high speed, bulk: about 53 MB/s of payload (13 packets of 512
// bytes per 125 us microframe); a transfer that waits for the one before it
// starts at the next microframe at the earliest.
constexpr double kPayloadBytesPerSecond = 53.0e6;
constexpr double kMicroframeSeconds = 125e-6;
constexpr std::size_t kFrameBytes = 320 * 240 * 3;

struct Counts {
    double outUrbs = 0, outBytes = 0, inUrbs = 0, inBytes = 0;
};

std::string g_dir;

std::string Pattern(std::size_t size) {
    std::string data(size, '\0');
    uint32_t x = 99;
    for (char& c : data) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 16);
    }
    return data;
}

void Write(const std::string& name, const std::string& content) {
    std::ofstream(g_dir + "/" + name, std::ios::binary) << content;
}

std::string Read(const std::string& name) {
    std::ifstream in(g_dir + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs vorn with `input`, on the simulated board or inside the testbed; the exit status.
int Run(bool usb, const std::string& input, const std::string& testbedArgs = "") {
    Write("input.txt", input);
    std::string command = "cd '" + g_dir + "' && TMPDIR='" + g_dir + "' ";
    if (usb)
        command += std::string("VORN_ADAPTER=usb '") + VORN_USB_TESTBED + "' " + testbedArgs + " -- ";
    else
        command += "VORN_ADAPTER=sim ";
    command += std::string("'") + VORN_BINARY + "' /cpu:0 < input.txt > output.txt 2>&1";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The counts of each stretch between markers; the marker write itself (one
// request of 10 bytes) lands in the stretch before it and is taken out.
std::map<int, Counts> Stretches(const std::string& stats) {
    std::map<int, Counts> out;
    std::istringstream in(stats);
    for (std::string line; std::getline(in, line);) {
        std::istringstream w(line);
        std::string serial, word;
        int marker = 0;
        Counts c;
        w >> serial >> word >> marker >> word >> c.outUrbs >> word >> c.outBytes >> word >> c.inUrbs >> word >>
            c.inBytes;
        c.outUrbs -= 1;
        c.outBytes -= 10;
        out[marker] = c;
    }
    return out;
}

void PrintCounts(const char* what, const Counts& c) {
    const double transfers = c.outUrbs + c.inUrbs;
    const double bytes = c.outBytes + c.inBytes;
    std::printf("  %-26s %6.0f transfers (%4.0f out, %4.0f in)  %8.0f bytes  %8.1f bytes/transfer\n", what,
                transfers, c.outUrbs, c.inUrbs, bytes, transfers ? bytes / transfers : 0.0);
}

// Time on a high-speed bus: the payload at 53 MB/s, each transfer starting
// on a microframe of its own.
double BusSeconds(const Counts& c) {
    return (c.outBytes + c.inBytes) / kPayloadBytesPerSecond + (c.outUrbs + c.inUrbs) * kMicroframeSeconds;
}

// Best wall time in milliseconds of one session of `input`.
double SessionMs(bool usb, const std::string& input) {
    return BestMs([&] { Run(usb, input); }, 3, 1);
}

}  // namespace

int main() {
    std::printf("bench_usb: VORN through libusb to the emulated USB adapter\n");
    if (std::string(VORN_USB_TESTBED).empty()) {
        std::printf("  skipped: umockdev was not installed when this was built\n");
        return 0;
    }
    char dir[] = "/tmp/vorn-bench-usb-XXXXXX";
    if (!mkdtemp(dir)) return 0;
    g_dir = dir;
    Write("blk.bin", Pattern(0x60000));
    Write("pic.ppm", "P6\n320 240\n255\n" + Pattern(kFrameBytes));
    if (Run(true, "q\n") != 0) {
        std::printf("  skipped: the emulated adapter cannot start here:\n%s\n", Read("output.txt").c_str());
        std::system(("rm -rf '" + g_dir + "'").c_str());
        return 0;
    }

    // 1. Transfers and bytes at the device.
    const std::string counted =
        "init\nx 0 1\nx16 10\nx 0 2\nfload blk.bin mem 0 l60000\nx 0 3\nfdump back.bin mem 0 l60000\n"
        "x 0 4\nshow pat=uber\nx 0 5\nfload pic.ppm main\nx 0 6\nq\n";
    Run(true, counted, "--stats '" + g_dir + "/stats.txt'");
    std::map<int, Counts> s = Stretches(Read("stats.txt"));
    std::printf("counted at the emulated adapter (payload bytes include the 8-byte requests and 4-byte answer headers):\n");
    PrintCounts("register read (x16)", s[1]);
    PrintCounts("384 KiB block write", s[2]);
    PrintCounts("384 KiB block read", s[3]);
    PrintCounts("SHOW 320x240 frame", s[4]);
    PrintCounts("FLOAD 320x240 RGB 8:8:8", s[5]);

    // 2. On a real high-speed bus.
    std::printf("on USB 2.0 high speed (53 MB/s payload, a transfer per 125 us microframe at best):\n");
    const double frameSeconds = kFrameBytes / kPayloadBytesPerSecond;
    std::printf("  a 320x240 RGB 8:8:8 frame, %zu bytes: %.2f ms of payload alone (%.0f frames/s at most)\n",
                kFrameBytes, frameSeconds * 1e3, 1.0 / frameSeconds);
    std::printf("  register read: %.0f us each (%.0f reads/s)\n", BusSeconds(s[1]) * 1e6, 1.0 / BusSeconds(s[1]));
    std::printf("  384 KiB block write: %.2f ms; block read: %.2f ms\n", BusSeconds(s[2]) * 1e3,
                BusSeconds(s[3]) * 1e3);
    std::printf("  SHOW of a frame: %.2f ms on the bus, %.0f frames/s at most\n", BusSeconds(s[4]) * 1e3,
                1.0 / BusSeconds(s[4]));
    std::printf("  FLOAD of a frame: %.2f ms on the bus, %.0f frames/s at most\n", BusSeconds(s[5]) * 1e3,
                1.0 / BusSeconds(s[5]));

    // 3. Through the emulated adapter against the simulated board (anchor), per command.
    std::printf("VORN through the emulated adapter against VORN_ADAPTER=sim (anchor), the same commands:\n");
    struct Workload {
        const char* name;
        std::string command;
        int times;
    };
    const Workload workloads[] = {
        {"register read (x16 10)", "x16 10\n", 1000},
        {"384 KiB block write (fload)", "fload blk.bin mem 0 l60000\n", 60},
        {"384 KiB block read (fdump)", "fdump back.bin mem 0 l60000\n", 30},
        {"SHOW of a frame", "show pat=uber\n", 30},
    };
    const double simBase = SessionMs(false, "init\nq\n");
    const double usbBase = SessionMs(true, "init\nq\n");
    for (const Workload& w : workloads) {
        std::string input = "init\n";
        for (int i = 0; i < w.times; ++i) input += w.command;
        input += "q\n";
        const double sim = (SessionMs(false, input) - simBase) / w.times;
        const double usb = (SessionMs(true, input) - usbBase) / w.times;
        if (sim > 0.005)
            std::printf("  %-28s usb %8.3f ms  sim %8.3f ms  ratio %6.1f\n", w.name, usb, sim, usb / sim);
        else  // the simulated board's time is lost in the noise of starting a session
            std::printf("  %-28s usb %8.3f ms  sim below 0.005 ms (within the noise)\n", w.name, usb);
    }
    std::system(("rm -rf '" + g_dir + "'").c_str());
    return 0;
}
