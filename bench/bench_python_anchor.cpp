// The C++ side of bench/bench_python.py: the calls the Python module makes,
// made straight from C++ on the same embedded stack (simulated board, the
// shell started as the module starts it), so that the script can set the
// module's cost beside them. Prints one "name value" line per figure.
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "BenchTiming.h"
#include "hcl/Hcl.h"
#include "hcl/HclAssert.h"
#include "lang/SetCommand.h"
#include "value/Value.h"
#include "platform/Console.h"
#include "shell/Embedding.h"
#include "simdriver/SimDriver.h"

int main() {
    platform::ConsoleEmbedding embedding;
    embedding.write = [](std::string_view) {};
    platform::ConsoleEmbed(embedding);
    hcl::SetAssertHook([](const char* message) { std::fprintf(stderr, "assertion: %s\n", message); });
    simdriver::InstallSimDriver();
    setenv("VORN_ADAPTER", "sim", 1);
    if (!shell::EmbeddedStart()) {
        std::fprintf(stderr, "the simulated board did not open\n");
        return 1;
    }
    constexpr uint32_t kBytes = 384 * 1024;
    std::vector<uint8_t> buffer(kBytes), source(kBytes, 0x5A);
    seBurstWriteMemory8(0, source.data(), kBytes);

    volatile uint32_t sink = 0;
    const double reg = BestMicroseconds([&] { sink = sink + seReadReg16(0x24); }, 7, 20000);
    Value value;
    const double feature = BestMicroseconds(
        [&](int i) {
            value.SetNumber(i & 1 ? 320 : 160);
            const char* message = nullptr;
            if (lang::SetFeature("hdp", value, false, &message)) std::abort();
        },
        7, 5000);
    const double block = BestMicroseconds(
        [&] {
            seBurstReadMemory8(0, buffer.data(), kBytes);
            Clobber(buffer.data());
        },
        7, 20);
    const double copy = BestMicroseconds(
        [&] {
            std::memcpy(buffer.data(), source.data(), kBytes);
            Clobber(buffer.data());
        },
        7, 200);
    std::printf("reg16_read_us %.4f\nfeature_write_us %.4f\nblock_read_us %.2f\nmemcpy_us %.2f\n", reg, feature, block,
                copy);
    shell::EmbeddedFinish();
    return 0;
}
