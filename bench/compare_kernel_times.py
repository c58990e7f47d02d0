#!/usr/bin/env python3
"""Per-kernel time of one repetition in several builds or instances, side by side.

Each variant is a label and a bench-repetitions command line, for example
    O2="build-o2/bench-repetitions 0" O3="build/bench-repetitions 0"
The commands run in turn, round after round (interleaved, so that a slow minute of a shared
machine touches every variant alike), and each kernel keeps its best time per repetition
over the rounds. Printed: the time of every kernel in every variant, the ratio of the first
variant's time to each other's (above 1: faster than the first), and the geometric mean of
those ratios over the 24 kernels.
"""

import argparse
import math
import shlex
import subprocess
import sys


def repetition_times(command):
    """Seconds per repetition of each kernel, from one bench-repetitions run."""
    output = subprocess.run(shlex.split(command), check=True, capture_output=True, text=True).stdout
    times = {}
    for line in output.splitlines():
        fields = line.split()
        if len(fields) == 5 and fields[0].isdigit():
            kernel, repetitions, single_ms = int(fields[0]), int(fields[1]), float(fields[2])
            times[kernel] = single_ms / 1000.0 / repetitions
    if len(times) != 24:
        sys.exit(f"compare_kernel_times: unexpected output of {command!r}:\n{output}")
    return times


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("variants", nargs="+", metavar="LABEL=COMMAND")
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()
    variants = [v.split("=", 1) for v in args.variants]
    if len(variants) < 2 or any(len(v) != 2 for v in variants):
        parser.error("give at least two variants as LABEL=COMMAND")

    best = {label: {} for label, _ in variants}
    for _ in range(args.rounds):
        for label, command in variants:
            for kernel, seconds in repetition_times(command).items():
                best[label][kernel] = min(seconds, best[label].get(kernel, math.inf))

    base = variants[0][0]
    # Each ratio column is as wide as its heading, plus a gap.
    ratio_widths = [max(14, len(base) + len(label) + 3) for label, _ in variants[1:]]
    header = f"{'kernel':>6}" + "".join(f"{label + ' (us)':>16}" for label, _ in variants)
    header += "".join(f"{base + '/' + label:>{width}}"
                      for (label, _), width in zip(variants[1:], ratio_widths))
    print(header)
    logs = {label: 0.0 for label, _ in variants[1:]}
    for kernel in range(1, 25):
        row = f"{kernel:>6}" + "".join(f"{best[label][kernel] * 1e6:>16.3f}" for label, _ in variants)
        for (label, _), width in zip(variants[1:], ratio_widths):
            ratio = best[base][kernel] / best[label][kernel]
            logs[label] += math.log(ratio)
            row += f"{ratio:>{width}.2f}"
        print(row)
    print(f"{'geomean':>6}" + " " * 16 * len(variants) +
          "".join(f"{math.exp(logs[label] / 24):>{width}.3f}"
                  for (label, _), width in zip(variants[1:], ratio_widths)))


if __name__ == "__main__":
    main()
