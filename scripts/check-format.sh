#!/usr/bin/env bash
# Fails when a C++ source of the project differs from what clang-format makes of it with the
# repository's settings.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
echo "check-format: every source is formatted"
