// Timing helpers of the benchmarks: the best time of one call over a few
// rounds, and a barrier that keeps the compiler from dropping the work.
#pragma once
#include <algorithm>
#include <chrono>
#include <ratio>
#include <type_traits>

// The memory behind p counts as read and written here.
inline void Clobber(void* p) { asm volatile("" : : "g"(p) : "memory"); }

// Best time of one call, in the period Unit, over `rounds` rounds of
// `repeats` calls; `run` may take the call's number within its round.
template <typename Unit, typename F>
double BestPerCall(F&& run, int rounds, int repeats) {
    double best = 1e30;
    for (int r = 0; r < rounds; ++r) {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < repeats; ++i) {
            if constexpr (std::is_invocable_v<F&, int>)
                run(i);
            else
                run();
        }
        std::chrono::duration<double, Unit> t = std::chrono::steady_clock::now() - start;
        best = std::min(best, t.count() / repeats);
    }
    return best;
}

// Best milliseconds per call over `rounds` rounds of `repeats` calls.
template <typename F>
double BestMs(F&& run, int rounds, int repeats) {
    return BestPerCall<std::milli>(run, rounds, repeats);
}

// Best microseconds per call over `rounds` rounds of `repeats` calls.
template <typename F>
double BestMicroseconds(F&& run, int rounds, int repeats) {
    return BestPerCall<std::micro>(run, rounds, repeats);
}
