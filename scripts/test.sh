#!/usr/bin/env bash
# Builds and runs every test: the native tests, then, when the mingw-w64 cross compiler and
# Wine are present, the Windows program and its tests under Wine. With CI=true (or
# MORVANIC_REQUIRE_WINDOWS=1) the Windows tests are mandatory. MORVANIC_WERROR=1 turns every
# compiler warning into an error. The fleet tests (label "fleet": a local Slurm cluster, an
# Ansible inventory) run where their tools are installed and report themselves skipped
# elsewhere; in CI they are required.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 2)
werror=OFF
if [ "${MORVANIC_WERROR:-0}" = "1" ]; then
    werror=ON
fi
require_windows=0
if [ "${CI:-}" = "true" ] || [ "${MORVANIC_REQUIRE_WINDOWS:-0}" = "1" ]; then
    require_windows=1
fi

if [ "$require_windows" = 1 ]; then
    # CI also runs the fleet tests on real Slurm and Ansible.
    "$root/scripts/setup.sh" --windows --fleet
else
    "$root/scripts/setup.sh"
fi

echo "== native build and tests"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DMORVANIC_WERROR="$werror" >/dev/null
cmake --build "$root/build" -j "$jobs"
# Every test, the end-to-end runs of the real program among them, in parallel and in no set
# order: a kernel run that loses the processor is timed again, and a busy machine only adds
# warnings.
ctest --test-dir "$root/build" --output-on-failure -j "$jobs"

if command -v x86_64-w64-mingw32-g++-posix >/dev/null && command -v wine >/dev/null; then
    echo "== Windows build (mingw-w64) and tests under Wine"
    export WINEDEBUG=-all
    export WINEPREFIX="${WINEPREFIX:-$HOME/.wine-morvanic}"
    # The first start of a new prefix builds it; do that before any timed test.
    wine cmd /c exit >/dev/null 2>&1 || true
    cmake -S "$root" -B "$root/build-win" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DMORVANIC_WERROR="$werror" \
        >/dev/null
    cmake --build "$root/build-win" -j "$jobs"
    ctest --test-dir "$root/build-win" --output-on-failure -j "$jobs"
elif [ "$require_windows" = 1 ]; then
    echo "test: the Windows tests are required, but mingw-w64 or Wine is missing" >&2
    exit 1
else
    echo "== Windows tests skipped: install g++-mingw-w64-x86-64 and wine to run them"
fi
