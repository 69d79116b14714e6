// FLOAD of video files through the whole program to the simulated board
// (INIT, then FLOAD file MEM 0 L<frame> F=1 A=ON R=0, or V=n for the shorter
// run), beside
// `ffmpeg -i file -f null -` decoding the same frames (the anchor), both as
// whole processes, their runs taking turns. The time per frame is the slope
// between two lengths, so that the start-up of either program drops out;
// the target is at most 1.1 times the anchor's, in the median round (the
// ratio of the best runs' slopes beside it). Also: the peak resident memory of the longest loads
// (target at most 100 MB), and how soon the first frame reaches the board:
// from the FLOAD line sent to a VORN that has run INIT (and answered a
// register read after it) to its "->Memory"
// line, printed once the first frame is read, right before its write
// (target 50 ms). Codecs: H.264,
// MJPEG and uncompressed, at 320x240 and 1280x720. Reports, never fails.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchProcess.h"

namespace {

struct Clip {
    const char* name;
    const char* size;
    unsigned width, height;
    const char* codec;  // ffmpeg's encoder options
    int shortFrames, longFrames;
};

const Clip kClips[] = {
    {"h264-320", "320x240", 320, 240, "-c:v libx264 -pix_fmt yuv420p", 1500, 6000},
    {"mjpeg-320", "320x240", 320, 240, "-c:v mjpeg -q:v 3", 600, 2400},
    {"raw-320", "320x240", 320, 240, "-c:v rawvideo -pix_fmt bgr24", 600, 6000},
    {"h264-720", "1280x720", 1280, 720, "-c:v libx264 -pix_fmt yuv420p", 300, 4800},
    {"mjpeg-720", "1280x720", 1280, 720, "-c:v mjpeg -q:v 3", 300, 1200},
    {"raw-720", "1280x720", 1280, 720, "-c:v rawvideo -pix_fmt bgr24", 80, 320},
};

// The middle value (the mean of the two middle ones for an even count).
double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t h = values.size() / 2;
    return values.size() % 2 ? values[h] : (values[h - 1] + values[h]) / 2;
}

bool WriteFile(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    const bool ok = std::fputs(text.c_str(), f) >= 0;
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    char folder[] = "/tmp/vorn-bench-fload-XXXXXX";
    if (!::mkdtemp(folder)) return 1;
    const std::string dir = folder;
    const std::string vorn = ProgramPath();
    const std::vector<std::string> env{"VORN_ADAPTER=sim"};
    std::printf("bench_fload: whole processes, %d rounds; per-frame time is the slope between two lengths\n", rounds);
    std::printf("  (ms/f and ratio: the median round; best: the ratio of the best runs' slopes)\n");
    std::printf("  %-10s %9s %9s %7s %7s %10s %10s\n", "clip", "vorn ms/f", "ffmpeg", "ratio", "best", "peak MB",
                "1st frame");
    for (const Clip& c : kClips) {
        const std::string file = std::string(c.name) + (std::string(c.codec).find("libx264") != std::string::npos ? ".mp4" : ".avi");
        const std::string make = "cd '" + dir + "' && ffmpeg -v error -y -f lavfi -i testsrc=size=" + c.size +
                                 ":rate=30 -frames:v " + std::to_string(c.longFrames) + " " + c.codec + " " + file;
        if (std::system(make.c_str()) != 0) {
            std::printf("  %-10s ffmpeg could not make it; skipped\n", c.name);
            continue;
        }
        // RGB 5:6:5 frames, each written as one block from address 0 with the
        // length typed (a 1280x720 frame is larger than display memory; the
        // simulated board drops what lies beyond, a real board would not).
        char target[64];
        std::snprintf(target, sizeof target, " MEM 0 L%X F=1", c.width * c.height * 2);
        const std::string load = "init\nfload " + file + target;
        WriteFile(dir + "/short.txt", load + " V=" + std::to_string(c.shortFrames) + " R=0\nq\n");
        WriteFile(dir + "/long.txt", load + " A=ON R=0\nq\n");
        // The four runs take turns, round after round, so that the host's
        // ups and downs fall on both programs alike; the best of each stands.
        auto ffmpeg = [&](int frames) {
            return std::vector<std::string>{"ffmpeg", "-v",    "error", "-i", file, "-frames:v", std::to_string(frames),
                                            "-f",     "null", "-"};
        };
        // Each round gives a slope for either program and their ratio (the
        // round's four runs are close together, so the host's load falls on
        // both alike); the median round stands, and the best of each run
        // beside it.
        ProcessRun vShort, vLong, fShort, fLong;
        std::vector<double> vornSlopes, ffmpegSlopes, ratios;
        const double frames = c.longFrames - c.shortFrames;
        bool failed = false;
        auto keep = [&](ProcessRun& best, const ProcessRun& run) {
            if (run.seconds < 0) failed = true;
            if (best.seconds < 0 || run.seconds < best.seconds) best.seconds = run.seconds;
            best.peakKiB = std::max(best.peakKiB, run.peakKiB);
            return run.seconds;
        };
        for (int r = 0; r < rounds && !failed; ++r) {
            const double vs = keep(vShort, RunProcess({vorn}, env, dir, dir + "/short.txt"));
            const double fs = keep(fShort, RunProcess(ffmpeg(c.shortFrames), {}, dir, ""));
            const double vl = keep(vLong, RunProcess({vorn}, env, dir, dir + "/long.txt"));
            const double fl = keep(fLong, RunProcess(ffmpeg(c.longFrames), {}, dir, ""));
            vornSlopes.push_back((vl - vs) / frames * 1e3);
            ffmpegSlopes.push_back((fl - fs) / frames * 1e3);
            ratios.push_back(ffmpegSlopes.back() > 0 ? vornSlopes.back() / ffmpegSlopes.back() : 0.0);
        }
        double first = -1;
        for (int r = 0; r < rounds; ++r) {
            const double t = TimeToOutput({vorn}, env, dir, "init\nx 02\n", "[02] >",
                                          "fload " + file + target + " V=1\n", "->Memory", "q\n");
            if (t >= 0 && (first < 0 || t < first)) first = t;
        }
        if (failed) {
            std::printf("  %-10s a run failed; skipped\n", c.name);
            continue;
        }
        const double bestVorn = (vLong.seconds - vShort.seconds) / frames * 1e3;
        const double bestFfmpeg = (fLong.seconds - fShort.seconds) / frames * 1e3;
        std::printf("  %-10s %9.3f %9.3f %7.2f %7.2f %10.1f %8.1f ms\n", c.name, Median(vornSlopes),
                    Median(ffmpegSlopes), Median(ratios), bestFfmpeg > 0 ? bestVorn / bestFfmpeg : 0.0,
                    vLong.peakKiB / 1024.0, first * 1e3);
    }
    std::printf("  targets: ratio <= 1.10, peak <= 100 MB, first frame <= 50 ms\n");
    std::system(("rm -rf '" + dir + "'").c_str());
    return 0;
}
