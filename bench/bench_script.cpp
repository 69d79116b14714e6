// Script speed: a script file with one WHILE line that runs
//   SET $s ($s+$i*3)&0FFFFFFFFh; SET $k $k^$i; SET $i $i+1
// 300,000 times, run by the vorn program as a whole process on the simulated
// board (/nocard), beside the same loop in tclsh inside a proc and at the top
// level, all in the same run. Reports the times of the whole processes (best
// of several runs), Tcl's own loop times, and VORN's ratio to each Tcl
// figure. Never fails.
//
// The machine may be busy: each figure is the best of several runs, and the
// processes may run on any CPU.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 7;
constexpr const char* kScript =
    "VERBOSE CMD=OFF OUT=OFF SET=OFF\n"
    "SET $i 0\n"
    "SET $s 0\n"
    "SET $k 0\n"
    "WHILE ($i < 493E0h) DO SET $s ($s+$i*3)&0FFFFFFFFh; SET $k $k^$i; SET $i $i+1\n"
    "VERBOSE OUT=ON\n"
    "PRINT \"result {$s.st} {$k.st}\\n\"\n";

struct Run {
    double seconds = 1e9;  // whole process, best round
    double leading = 1e9;  // the number the last line begins with, smallest of the rounds
    std::string lastLine;  // the program's last output line
    bool ok = false;
};

// Runs `command` kRounds times; the best wall time and the last output line.
Run Measure(const std::string& command) {
    Run run;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = Clock::now();
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) return run;
        std::string last;
        char line[512];
        while (std::fgets(line, sizeof line, pipe))
            if (line[0] != '\n') last = line;
        const int status = ::pclose(pipe);
        const double t = std::chrono::duration<double>(Clock::now() - start).count();
        if (status != 0) return run;
        while (!last.empty() && (last.back() == '\n' || last.back() == '\r')) last.pop_back();
        run.seconds = std::min(run.seconds, t);
        run.leading = std::min(run.leading, std::atof(last.c_str()));
        run.lastLine = last;
        run.ok = true;
    }
    return run;
}

void Ratio(const char* what, double vorn, double anchor) {
    if (vorn > 0 && anchor > 0) std::printf("  ratio VORN / %-22s %6.2f\n", what, vorn / anchor);
}

}  // namespace

int main() {
    const fs::path dir = fs::temp_directory_path() / ("vorn-bench-script-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "loop.txt") << kScript;

    std::printf("bench_script: WHILE loop of 300000 rounds (SET $s ($s+$i*3)&0FFFFFFFFh; SET $k $k^$i; "
                "SET $i $i+1), best of %d\n",
                kRounds);

    // VORN binds itself to CPU 0 unless told otherwise; /cpu:0 lets it run on
    // any CPU, as tclsh does, so that a busy CPU 0 does not count against it.
    const std::string vornStart = "cd '" + dir.string() + "' && VORN_ADAPTER=sim '" VORN_BINARY "' /nocard /cpu:0 ";
    const std::string vornCommand = vornStart + "loop.txt 2>&1 </dev/null";
    const Run vorn = Measure(vornCommand);
    const Run start = Measure(vornStart + "ver 2>&1 </dev/null");
    if (vorn.ok)
        std::printf("  VORN process      : %8.3f s   (%s; start and end alone %.3f s)\n", vorn.seconds,
                    vorn.lastLine.c_str(), start.ok ? start.seconds : 0.0);
    else
        std::printf("  VORN process      : failed (%s)\n", vornCommand.c_str());

    const fs::path tcl = fs::path(VORN_SOURCE_DIR) / "bench" / "loop.tcl";
    const Run proc = Measure("tclsh '" + tcl.string() + "' proc 2>&1");
    const Run top = Measure("tclsh '" + tcl.string() + "' top 2>&1");
    // Tcl prints "<loop microseconds> <s> <k>".
    auto loopSeconds = [](const Run& r) { return r.ok ? r.leading / 1e6 : 0.0; };
    auto results = [](const Run& r) {
        const std::size_t blank = r.lastLine.find(' ');
        return blank == std::string::npos ? std::string() : r.lastLine.substr(blank + 1);
    };
    if (proc.ok && top.ok) {
        std::printf("  tclsh, in a proc  : %8.3f s   (loop alone %.3f s, result %s)\n", proc.seconds,
                    loopSeconds(proc), results(proc).c_str());
        std::printf("  tclsh, top level  : %8.3f s   (loop alone %.3f s, result %s)\n", top.seconds, loopSeconds(top),
                    results(top).c_str());
        if (vorn.ok) {
            Ratio("tclsh in a proc:", vorn.seconds, proc.seconds);
            Ratio("tclsh at top level:", vorn.seconds, top.seconds);
            Ratio("Tcl proc loop alone:", vorn.seconds, loopSeconds(proc));
        }
    } else {
        std::printf("  tclsh             : not run (tclsh missing or %s failed)\n", tcl.string().c_str());
    }

    std::error_code ignored;
    fs::remove_all(dir, ignored);
    return 0;
}
