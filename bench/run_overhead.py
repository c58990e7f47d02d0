#!/usr/bin/env python3
"""Speed and memory of a benchmark run, as ratios.

Wall time: a Manual run with -t T -j 1 runs 72 timed kernel runs (24 kernels x 3 passes), so
its floor is 72 x T seconds; everything above that is calibration, set-up and the program's
own overhead. Aim: at most 1.15 with the default T of 0.5 s.

Memory: the peak resident set of a Manual run on 1 and on 8 worker threads; the difference
divided by 7 is the memory that each extra worker thread costs. Aim: at most 1 MB.

Builds nothing: give the path of a built program (default build/morvanic-benchmark).
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time

KERNEL_RUNS_PER_JOB = 72  # 24 kernels in each of three passes


def peak_resident_kib(pid):
    """The high-water mark of the process's resident memory, in KiB; None once it is gone."""
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def run(program, arguments, directory):
    """Runs the program quietly; returns (wall seconds, peak resident memory in KiB).

    The peak is read from /proc while the program runs: the resource usage that wait4 or
    getrusage(RUSAGE_CHILDREN) report also counts the launching Python process's memory,
    which the child holds between fork and exec (about 14 MB, more than the whole program).
    The program reaches its peak when a job's threads have allocated their data and keeps
    it until the job ends, so polling every few milliseconds sees it.
    """
    command = [program, *arguments, "-o", os.path.join(directory, "r")]
    start = time.monotonic()
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    peak = 0
    while child.poll() is None:
        sample = peak_resident_kib(child.pid)
        if sample is not None:
            peak = max(peak, sample)
        time.sleep(0.005)
    seconds = time.monotonic() - start
    error = child.stderr.read().decode(errors="replace")
    child.stderr.close()
    if child.returncode != 0:
        sys.exit(f"run_overhead: {' '.join(command)} exited with {child.returncode}\n{error}")
    return seconds, peak


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("program", nargs="?", default="build/morvanic-benchmark")
    parser.add_argument("--time", type=float, default=0.5,
                        help="seconds per kernel of the timed Manual run (default 0.5)")
    parser.add_argument("--memory-time", type=float, default=0.1,
                        help="seconds per kernel of the two memory runs (default 0.1)")
    options = parser.parse_args()
    if not os.access(options.program, os.X_OK):
        sys.exit(f"run_overhead: no program at {options.program}; build it first")
    if not os.path.exists("/proc/self/status"):
        sys.exit("run_overhead: needs Linux's /proc to read the peak resident memory")

    with tempfile.TemporaryDirectory(prefix="morvanic-bench-") as directory:
        seconds, _ = run(options.program, ["-t", str(options.time), "-j", "1"], directory)
        floor = 1 * KERNEL_RUNS_PER_JOB * options.time
        _, one_thread = run(options.program, ["-t", str(options.memory_time), "-j", "1"],
                            directory)
        _, eight_threads = run(options.program, ["-t", str(options.memory_time), "-j", "8"],
                               directory)

    per_thread_mb = (eight_threads - one_thread) / 7 / 1024
    print(f"wall time, Manual -t {options.time} -j 1: {seconds:.2f} s over a floor of "
          f"{floor:.2f} s: ratio {seconds / floor:.3f} (aim <= 1.15)")
    print(f"peak resident memory, -t {options.memory_time}: {one_thread / 1024:.1f} MB on "
          f"-j 1, {eight_threads / 1024:.1f} MB on -j 8: {per_thread_mb:.2f} MB per extra "
          f"worker thread (aim <= 1)")


if __name__ == "__main__":
    main()
