#!/usr/bin/env bash
# Per-kernel time of one repetition in the optimized instance with profile feedback against
# the same instance without it (the build before profile feedback: -O3 alone), side by side:
# interleaved rounds, each kernel's best time, and the speed-up (time without / time with;
# above 1: faster with profile feedback), with the geometric mean over the 24 kernels. The
# load averages before and after say how busy the machine was.
#
# Builds bench-repetitions in both build directories first; the one without profile
# feedback is configured with -DMORVANIC_PROFILE_FEEDBACK=OFF when it does not exist yet.
#
# On a machine shared with other work the wall clock counts the waits for a processor, so
# with MORVANIC_BENCH_CLOCK=processor each repetition is timed by the thread's processor time.
#
# Usage: bench/compare_profile_feedback.sh [LEVEL [PASS [ROUNDS [WITH_BUILD [WITHOUT_BUILD]]]]]
#        (default: the highest level this machine runs, pass 0, 5 rounds, build and
#        build-no-profile-feedback)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
level=${1:-}
pass=${2:-0}
rounds=${3:-5}
with=${4:-$root/build}
without=${5:-$root/build-no-profile-feedback}
clock=""
if [ "${MORVANIC_BENCH_CLOCK:-}" = processor ]; then
    clock=--processor-time
fi

if [ ! -f "$without/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$without" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DMORVANIC_PROFILE_FEEDBACK=OFF -DMORVANIC_BUILD_TESTS=OFF >/dev/null
fi
for build in "$with" "$without"; do
    cmake --build "$build" --target bench-repetitions >/dev/null
done
if [ -z "$level" ]; then
    level=$("$with/bench-repetitions" --levels | tail -n 1)
fi
echo "optimized $level, pass $pass, best of $rounds interleaved rounds${clock:+, processor time}"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg 2>/dev/null || uptime)"
python3 "$root/bench/compare_kernel_times.py" --rounds "$rounds" \
    "without=$without/bench-repetitions $clock $pass $level" \
    "with=$with/bench-repetitions $clock $pass $level"
echo "load after:  $(cut -d' ' -f1-3 /proc/loadavg 2>/dev/null || uptime)"
