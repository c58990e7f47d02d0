#!/usr/bin/env bash
# Cross-builds the 64-bit Arm Linux program and all its tests with Debian's cross compiler
# (build-arm/, cmake/aarch64-linux-gnu.cmake) and runs under qemu-user what depends on this
# build:
#   - on an emulated processor with SVE (qemu's "max"), where both optimized instances run,
#     every test but the end-to-end runs of the program and the suite driver's measurements
#     (EndToEnd.*, SuiteDriver.*, run_loop_test.*): the kernel instances and their
#     fingerprints, the levels and processor features, the run checks, the Arm platform code,
#     the objdump and nm checks of the Arm kernel objects, the manual page and completion with
#     this build's --isa levels, and every unit test compiled for Arm (char is unsigned there,
#     and GCC fuses a*b+c outside the kernels); of the end-to-end tests, --version, which
#     names the level;
#   - one end-to-end run of the real program there: the Full plan at 0.01 s per kernel, whose
#     optimized job runs the SVE instance (the highest level, chosen as on a real machine),
#     its results file checked. It stands for EndToEnd.EachWideVectorLevel... on "max", which
#     forces the SVE level with -w and took 200 s under emulation;
#   - on one without SVE (Neoverse-N1) the tests that depend on the level at run time, where
#     the SVE instance is refused and its tests report themselves skipped, EachWideVectorLevel
#     (the refusal of a forced SVE level) among them.
# The tests left out run natively in the README test command (scripts/test.sh, natively and,
# as the Windows program, under Wine), and in .ci/run the end-to-end ones once more under load
# and all of them under the address and undefined-behaviour sanitizers. Their code is the same
# on every architecture but for the kernels, which are checked here; under emulation they
# took most of the whole suite's 14 minutes (the workstation run alone 300 s).
# Times under emulation mean nothing; what counts is that every test passes, the kernel
# fingerprints first among them. Installs the cross compiler and qemu-user when they are
# missing (scripts/setup.sh --arm). MORVANIC_WERROR=1 turns every compiler warning into an
# error.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 2)
build="${MORVANIC_ARM_BUILD_DIR:-$root/build-arm}"
werror=OFF
if [ "${MORVANIC_WERROR:-0}" = "1" ]; then
    werror=ON
fi
start=$(date +%s)

"$root/scripts/setup.sh" --arm

echo "== 64-bit Arm cross build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu.cmake" -DMORVANIC_WERROR="$werror" \
    >/dev/null
cmake --build "$build" -j "$jobs"
built=$(date +%s)

# What depends on the level the processor offers at run time.
level_tests='^(Aarch64Levels|Aarch64ProcessorName|ProcessorFeatures|Every/KernelDataLevel|'
level_tests+='Every/KernelSequence|KernelFingerprints|KernelData|KernelWrites|KernelRepetitions|'
level_tests+='Kernel[0-9]+|SetupKernel|EndOfKernel|BenchmarkObject|RunChecks|RunChecksCrossCheck|'
level_tests+='RunChecksClock)\.|^EndToEnd\.(EachWideVectorLevelRunsWhereTheMachineHasItAndIsRefused'
level_tests+='Elsewhere|VersionPrintsOneLineAndRunsNothing)$'

echo "== Arm tests under qemu-user, emulated processor with SVE (max)"
QEMU_CPU=max ctest --test-dir "$build" --output-on-failure -j "$jobs" \
    -E '^(EndToEnd|SuiteDriver|run_loop_test)\.'
QEMU_CPU=max ctest --test-dir "$build" --output-on-failure -j "$jobs" \
    -R '^EndToEnd\.VersionPrintsOneLineAndRunsNothing$'

# One thread: the emulated SVE instance is slow enough that each job lasts far beyond its
# planned time (a multi-core job too took 88 s), and threads are the same code everywhere.
echo "== one end-to-end run of the Arm program under qemu-user (max): Full plan, 0.01 s per kernel"
run_dir=$(mktemp -d)
trap 'rm -rf "$run_dir"' EXIT
(cd "$run_dir" && QEMU_CPU=max qemu-aarch64 -L /usr/aarch64-linux-gnu \
    "$build/morvanic-benchmark" -t 0.01 --mode full -j 1 --no-progress -o run \
    --export-json run.json)
if [ ! -s "$run_dir/run.txt" ] || [ ! -s "$run_dir/run.html" ]; then
    echo "test-arm: the run wrote no text or HTML report" >&2
    exit 1
fi
if python3 -c 'import jsonschema' 2>/dev/null; then
    python3 "$root/tests/fleet/check-results.py" "$root/docs/results-json.schema.json" \
        "$run_dir/run.json"
elif [ "${CI:-}" = "true" ]; then
    echo "test-arm: python3-jsonschema is needed to check the run's results file" >&2
    exit 1
fi
# What only this build can say: its architecture, the SVE instance in the optimized jobs, the
# cross-check passed, and every job valid with a positive rate for every kernel.
python3 - "$run_dir/run.json" <<'PY'
import json, sys
document = json.load(open(sys.argv[1]))
problems = []
if document["machine"]["architecture"] != "aarch64":
    problems.append("architecture " + document["machine"]["architecture"])
if document["run"]["verification"]["verdict"] != "passed":
    problems.append("verification " + document["run"]["verification"]["verdict"])
plan = [(job["type"], job["build_variant"], job["instruction_set"]) for job in document["jobs"]]
expected = [("Single core", "Non optimized", "armv8-a"),
            ("Single core", "Optimized", "armv8.2-a+sve")]
if plan != expected:
    problems.append(f"jobs {plan}, expected {expected}")
for job in document["jobs"]:
    rates = [rate["mflops"] for rate in job["rates"]]
    if not job["valid"] or len(rates) != 24 or not all(rate > 0 for rate in rates):
        problems.append(f"{job['type']}, {job['build_variant']}: valid {job['valid']}, "
                        f"rates {rates}")
for problem in problems:
    print("test-arm: the run's results file: " + problem, file=sys.stderr)
sys.exit(1 if problems else 0)
PY

echo "== Arm tests under qemu-user, emulated processor without SVE (neoverse-n1)"
QEMU_CPU=neoverse-n1 ctest --test-dir "$build" --output-on-failure -j "$jobs" -R "$level_tests"

# What the program says about each emulated processor, for the log.
for cpu in max neoverse-n1; do
    QEMU_CPU=$cpu qemu-aarch64 -L /usr/aarch64-linux-gnu "$build/morvanic-benchmark" --version
done
end=$(date +%s)
echo "Arm stage: build $((built - start)) s, tests under emulation $((end - built)) s"
