#!/usr/bin/env bash
# Builds the program (optimized release build) and runs it with the given options.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build" --target morvanic-benchmark
exec "$root/build/morvanic-benchmark" "$@"
