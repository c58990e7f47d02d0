#!/usr/bin/env bash
# Builds the program with ThreadSanitizer in build-tsan and makes a short real run with worker
# threads (a Workstation plan on two cores: single, multi and workstation jobs in both
# variants). Any ThreadSanitizer report fails the script.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-tsan"
jobs=$(nproc 2>/dev/null || echo 2)

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMORVANIC_BUILD_TESTS=OFF -DMORVANIC_PROFILE_FEEDBACK=OFF \
    -DCMAKE_CXX_FLAGS="-fsanitize=thread" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" >/dev/null
cmake --build "$build" -j "$jobs" --target morvanic-benchmark

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Newer Linux kernels randomise the address space more widely than older ThreadSanitizer
# runtimes accept; run without randomisation when setarch can switch it off.
launcher=()
if command -v setarch >/dev/null && setarch "$(uname -m)" -R true 2>/dev/null; then
    launcher=(setarch "$(uname -m)" -R)
fi

echo "== ThreadSanitizer run: -t 0.01 -w -j 2"
status=0
TSAN_OPTIONS="halt_on_error=1 exitcode=66" \
    "${launcher[@]}" "$build/morvanic-benchmark" -t 0.01 -w -j 2 -o "$scratch/r" \
    >"$scratch/stdout.txt" 2>"$scratch/stderr.txt" || status=$?
if [ "$status" -ne 0 ] || grep -q "ThreadSanitizer" "$scratch/stderr.txt"; then
    cat "$scratch/stderr.txt" >&2
    echo "tsan-run: the run failed with status $status" >&2
    exit 1
fi
tail -n 6 "$scratch/stdout.txt"
echo "tsan-run: no data race reported"
