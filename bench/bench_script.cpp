// Script speed: a WHILE loop of 100,000 rounds of arithmetic on user
// variables, run by VORN's own dispatcher, beside the same loop in Tcl run
// by tclsh in the same run. Reports both times and their ratio; never fails.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "console/Log.h"
#include "console/OutputState.h"
#include "lang/ArgVector.h"
#include "lang/Evaluator.h"
#include "lang/Variables.h"
#include "shell/Script.h"
#include "shell/ShellState.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kScript =
    "VERBOSE CMD=OFF OUT=OFF SET=OFF\n"
    "SET $i 0\n"
    "SET $s 0\n"
    "WHILE ($i < 186A0h) DO SET $s $s+$i*3; SET $i $i+1\n"
    "SET $$sum $s\n";

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Runs the loop script in VORN; the best of `rounds` runs, in seconds.
double RunVorn(int rounds, uint32_t* sum) {
    double best = 1e9;
    for (int round = 0; round < rounds; ++round) {
        ArgVector& argv = *Shell().argv;
        argv.Clear();
        std::snprintf(argv[0], kArgWordSize, "loop.txt");
        Value result;
        const auto start = Clock::now();
        const bool ok = RunScript(true, 1, argv, result);
        const double t = Seconds(Clock::now() - start);
        if (!ok) {
            std::printf("VORN: the loop script failed (are SET and WHILE in the command table?)\n");
            return -1;
        }
        if (t < best) best = t;
    }
    Value v;
    if (GetVariable("$sum", v, nullptr) && !v.isText) *sum = v.number;
    return best;
}

// Runs loop.tcl with tclsh; the loop's own time (best of `rounds`) and the
// whole process's time, in seconds.
bool RunTcl(const fs::path& script, int rounds, double* loop, double* process, std::string* sum) {
    *loop = 1e9;
    *process = 1e9;
    for (int round = 0; round < rounds; ++round) {
        const std::string command = "tclsh '" + script.string() + "' 2>&1";
        const auto start = Clock::now();
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) return false;
        char line[256] = {};
        const bool got = std::fgets(line, sizeof line, pipe) != nullptr;
        const int status = ::pclose(pipe);
        const double t = Seconds(Clock::now() - start);
        long long micros = 0;
        char total[64] = {};
        if (!got || status != 0 || std::sscanf(line, "%lld %63s", &micros, total) != 2) return false;
        *loop = std::min(*loop, micros / 1e6);
        *process = std::min(*process, t);
        *sum = total;
    }
    return true;
}

}  // namespace

int main() {
    const fs::path dir = fs::temp_directory_path() / ("vorn-bench-script-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "loop.txt") << kScript;

    auto argv = std::make_unique<ArgVector>();
    Shell().argv = argv.get();
    Shell().runPath[0] = dir.string() + "/";
    Output().consoleMask = MSG_ERR;  // only errors reach the console

    constexpr int kRounds = 3;
    uint32_t sum = 0;
    const double vorn = RunVorn(kRounds, &sum);

    const fs::path tcl = fs::path(__FILE__).parent_path() / "loop.tcl";
    double tclLoop = 0, tclProcess = 0;
    std::string tclSum;
    const bool haveTcl = fs::exists(tcl) && RunTcl(tcl, kRounds, &tclLoop, &tclProcess, &tclSum);

    std::printf("bench_script: WHILE loop of 100000 rounds (SET $s $s+$i*3; SET $i $i+1), best of %d\n", kRounds);
    if (vorn >= 0)
        std::printf("  VORN script : %9.3f ms  (%.2f us per round, sum %u)\n", vorn * 1e3, vorn * 1e6 / 100000, sum);
    if (haveTcl) {
        std::printf("  Tcl loop    : %9.3f ms  (tclsh process %.3f ms, sum %s)\n", tclLoop * 1e3, tclProcess * 1e3,
                    tclSum.c_str());
        if (vorn > 0 && tclLoop > 0) std::printf("  ratio VORN / Tcl loop: %.2f\n", vorn / tclLoop);
    } else {
        std::printf("  Tcl loop    : not run (tclsh or %s missing)\n", tcl.string().c_str());
    }

    DeleteAllVariables();
    Shell().argv = nullptr;
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    return 0;
}
