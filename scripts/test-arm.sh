#!/usr/bin/env bash
# Cross-builds the 64-bit Arm Linux program and its tests with Debian's cross compiler
# (build-arm/, cmake/aarch64-linux-gnu.cmake) and runs the whole test suite under qemu-user
# on an emulated processor with SVE (qemu's "max"), where both optimized instances run, then
# the level-dependent tests on one without SVE (Neoverse-N1), where the SVE instance is
# refused and its tests report themselves skipped. Times under emulation mean nothing; what counts here is that
# every test passes, the kernel fingerprints first among them. Installs the cross compiler
# and qemu-user when they are missing (scripts/setup.sh --arm). MORVANIC_WERROR=1 turns every
# compiler warning into an error.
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

echo "== Arm tests under qemu-user, emulated processor with SVE (max): the whole suite"
QEMU_CPU=max ctest --test-dir "$build" --output-on-failure -j "$jobs"
# Without SVE only what depends on the level: the kernel instances, their fingerprints, the
# levels and names, and the refusal of a forced SVE level.
echo "== Arm tests under qemu-user, emulated processor without SVE (neoverse-n1)"
QEMU_CPU=neoverse-n1 ctest --test-dir "$build" --output-on-failure -j "$jobs" \
    -R 'Aarch64|ProcessorFeatures|Kernel|Fingerprint|RunChecks|EndToEnd\.EachWideVector'

# What the program says about each emulated processor, for the log.
for cpu in max neoverse-n1; do
    QEMU_CPU=$cpu qemu-aarch64 -L /usr/aarch64-linux-gnu "$build/morvanic-benchmark" --version
done
end=$(date +%s)
echo "Arm stage: build $((built - start)) s, tests under emulation $((end - built)) s"
