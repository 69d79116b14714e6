// FLOAD's decode of a 300-frame 320x240 MJPEG AVI (made here with ffmpeg):
// decoding and converting every frame into the chip's RGB 565 and RGB 888
// layouts, beside `ffmpeg -i file.avi -pix_fmt rgb24 -f null -` on the same
// file in the same run (the anchor; the target is at most 1.2 times its
// time). Then the real program loads the file into the simulated board with
// R=0 and reports the write loop's frame rate. Reports figures, never fails.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "display/AviWin.h"
#include "display/Conv.h"

namespace {

constexpr int kFrames = 300;
constexpr uint32_t kWidth = 320, kHeight = 240;

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double BestOf(int rounds, const std::string& command) {
    double best = 1e30;
    for (int r = 0; r < rounds; ++r) {
        const auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) return -1;
        best = std::min(best, Seconds(start));
    }
    return best;
}

double BestLoad(int rounds, const std::string& path, int format, std::vector<uint8_t>& buffer) {
    double best = 1e30;
    for (int r = 0; r < rounds; ++r) {
        const auto start = std::chrono::steady_clock::now();
        const AviLoadResult result = loadAvi(path, buffer.data(), buffer.size(), format, 0, kFrames);
        if (result.code != 0) return -1;
        best = std::min(best, Seconds(start));
    }
    return best;
}

std::string ProgramPath() {
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "vorn";
    std::string path(self, static_cast<std::size_t>(n));
    return path.substr(0, path.rfind('/') + 1) + "vorn";
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    char folder[] = "/tmp/vorn-bench-fload-XXXXXX";
    if (!::mkdtemp(folder)) return 1;
    const std::string dir = folder;
    const std::string avi = dir + "/movie.avi";
    const std::string make = "ffmpeg -v error -y -f lavfi -i testsrc=size=320x240:rate=30 -frames:v 300 -c:v mjpeg "
                             "-q:v 3 '" + avi + "'";
    if (std::system(make.c_str()) != 0) {
        std::printf("bench_fload: ffmpeg could not make the test file; nothing measured\n");
        return 0;
    }

    const double anchor = BestOf(rounds, "ffmpeg -v error -i '" + avi + "' -pix_fmt rgb24 -f null -");
    std::vector<uint8_t> buffer(static_cast<std::size_t>(kFrames) * PixelFormatImageSize(kFmtR888BGR, kWidth, kHeight));
    const double r888 = BestLoad(rounds, avi, kFmtR888BGR, buffer);
    const double r565 = BestLoad(rounds, avi, kFmtR565, buffer);
    std::printf("bench_fload: %d frames %ux%u MJPEG, best of %d\n", kFrames, kWidth, kHeight, rounds);
    std::printf("  ffmpeg -pix_fmt rgb24 -f null (anchor): %.3f s  (%.0f frames/s)\n", anchor, kFrames / anchor);
    std::printf("  decode + convert to R888.B-G-R:         %.3f s  ratio %.2f (target <= 1.20)\n", r888,
                r888 / anchor);
    std::printf("  decode + convert to R565.RGB:           %.3f s  ratio %.2f (target <= 1.20)\n", r565,
                r565 / anchor);

    // The write loop through the whole program to the simulated board.
    const std::string script = dir + "/in.txt";
    if (FILE* f = std::fopen(script.c_str(), "w")) {
        std::fputs("set format 1\nfload movie.avi MAIN A=ON R=0\nq\n", f);
        std::fclose(f);
    }
    const std::string run = "cd '" + dir + "' && VORN_ADAPTER=sim '" + ProgramPath() + "' < in.txt 2>&1";
    std::string rate = "not reported";
    if (FILE* p = ::popen(run.c_str(), "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, p))
            if (std::string(line).rfind("Frame rate: ", 0) == 0) rate = std::string(line + 12, std::strlen(line + 12) - 1);
        ::pclose(p);
    }
    std::printf("  FLOAD movie.avi MAIN A=ON R=0 (simulated board, RGB 565): %s\n", rate.c_str());
    std::system(("rm -rf '" + dir + "'").c_str());
    return 0;
}
