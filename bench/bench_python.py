#!/usr/bin/python3
"""Per-call cost of the Python module (import vorn) on the simulated board,
beside the same calls made from C++ (bench_python_anchor) in the same run:

  - a 16-bit register read      goal: at most 2 us more than from C++
  - a feature write (SET hdp)   reported
  - a 384 KiB block read into a bytearray   goal: at least 0.2x memcpy

Usage: bench/bench_python.py [build-folder]   (default: build)
A benchmark reports; it never fails on a missed goal."""
import os
import subprocess
import sys
import time

BYTES = 384 * 1024


def best_per_call(run, rounds, repeats):
    best = float("inf")
    for _ in range(rounds):
        start = time.perf_counter()
        for i in range(repeats):
            run(i)
        best = min(best, (time.perf_counter() - start) / repeats)
    return best * 1e6  # microseconds


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    # Both sides on one CPU, as the program binds itself: a process that moves
    # between CPUs finds its 384 KiB cold in the new CPU's cache. The last CPU
    # of the set (the first takes most of the machine's interrupts); the
    # anchor, started below, inherits the binding.
    os.sched_setaffinity(0, {max(os.sched_getaffinity(0))})
    anchor = subprocess.run([os.path.join(build, "bench_python_anchor")], capture_output=True, text=True, check=True)
    cpp = {name: float(value) for name, value in (line.split() for line in anchor.stdout.splitlines())}

    sys.path.insert(0, build)
    import vorn

    with vorn.open("sim") as b:
        b.mem[0:BYTES] = bytes([0x5A]) * BYTES
        reg16 = b.reg16
        reg = best_per_call(lambda i: reg16[0x24], 7, 20000)
        features = b.features
        feature = best_per_call(lambda i: features.__setitem__("hdp", 320 if i & 1 else 160), 7, 5000)
        target = bytearray(BYTES)
        mem = b.mem
        block = best_per_call(lambda i: mem.readinto(0, target), 7, 20)
        assert target == bytes([0x5A]) * BYTES

    print("Python module on the simulated board, per call (best of 7 rounds):")
    print(f"  16-bit register read   C++ {cpp['reg16_read_us']:8.3f} us   Python {reg:8.3f} us   "
          f"+{reg - cpp['reg16_read_us']:.3f} us (goal: at most +2 us)")
    print(f"  feature write (hdp)    C++ {cpp['feature_write_us']:8.3f} us   Python {feature:8.3f} us   "
          f"+{feature - cpp['feature_write_us']:.3f} us")
    mbps = lambda us: BYTES / us  # bytes per microsecond = MB/s
    print(f"  384 KiB block read     C++ {cpp['block_read_us']:8.1f} us   Python {block:8.1f} us   "
          f"({mbps(block):.0f} MB/s)")
    print(f"  memcpy of 384 KiB          {cpp['memcpy_us']:8.1f} us   block read: Python "
          f"{cpp['memcpy_us'] / block:.2f}x memcpy, C++ {cpp['memcpy_us'] / cpp['block_read_us']:.2f}x "
          f"(goal: at least 0.2x)")


if __name__ == "__main__":
    main()
