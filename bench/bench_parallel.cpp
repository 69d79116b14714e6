// VORN processes side by side: the same script (INIT, a SHOW animation, a
// video FLOAD, register and memory commands) run by one process alone, then
// by four started at once, each a whole process on the simulated board with
// its default CPU binding. Target: the four together take at most 1.3 times
// as long as one alone (they spread over the CPUs instead of queueing on
// one). Reports figures, never fails.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchProcess.h"

namespace {

double Best(int rounds, int together, const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const std::string& dir, const std::string& input) {
    double best = -1;
    for (int r = 0; r < rounds; ++r) {
        const double t = RunTogether(together, argv, env, dir, input).seconds;
        if (t < 0) return -1;
        if (best < 0 || t < best) best = t;
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    char folder[] = "/tmp/vorn-bench-parallel-XXXXXX";
    if (!::mkdtemp(folder)) return 1;
    const std::string dir = folder;
    const std::string make = "cd '" + dir + "' && ffmpeg -v error -y -f lavfi -i testsrc=size=320x240:rate=30 "
                             "-frames:v 300 -c:v libx264 -pix_fmt yuv420p m.mp4";
    const bool video = std::system(make.c_str()) == 0;
    if (FILE* f = std::fopen((dir + "/script.txt").c_str(), "w")) {
        std::fprintf(f, "init\nshow pat=uber g=2 n=200\n%sf 0 ffff 5a\nd 0 l100\nx 02\nq\n",
                     video ? "fload m.mp4 MAIN A=ON R=0\n" : "");
        std::fclose(f);
    }
    const std::vector<std::string> program{ProgramPath()};
    const std::vector<std::string> env{"VORN_ADAPTER=sim"};
    const std::string input = dir + "/script.txt";
    const double one = Best(rounds, 1, program, env, dir, input);
    const double four = Best(rounds, 4, program, env, dir, input);
    std::printf("bench_parallel: one script (INIT, SHOW UBER 200 frames%s, memory and registers), best of %d\n",
                video ? ", FLOAD of 300 H.264 frames" : "", rounds);
    if (one <= 0 || four <= 0) {
        std::printf("  a run failed; nothing to compare\n");
    } else {
        std::printf("  one process alone:        %.3f s\n", one);
        std::printf("  four processes at once:   %.3f s  ratio %.2f (target <= 1.30)\n", four, four / one);
    }
    std::system(("rm -rf '" + dir + "'").c_str());
    return 0;
}
