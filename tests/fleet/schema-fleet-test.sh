#!/usr/bin/env bash
# The schema of the results file (docs/results-json.schema.json) against what the program
# writes: a repeated Manual run, whose file holds every optional part but the scheduler's.
#
#   schema-test.sh <morvanic-benchmark> <source directory>
#
# Exit status 77 (skipped) without python3-jsonschema, unless CI=true.
set -euo pipefail
program=$(realpath "$1")
source_dir=$(realpath "$2")
if ! python3 -c 'import jsonschema' 2>/dev/null; then
    if [ "${CI:-}" = "true" ]; then
        echo "FAILED: python3-jsonschema is not installed (scripts/setup.sh --fleet installs it)"
        exit 1
    fi
    echo "SKIPPED: python3-jsonschema is not installed"
    exit 77
fi
work=$(mktemp -d /tmp/morvanic-schema-test.XXXXXX)
trap 'rm -rf "$work"' EXIT
"$program" -t 0 -j 1 --repeat 2 --no-progress -o "$work/r" --export-json "$work/r.json" >/dev/null
python3 "$source_dir/tests/fleet/check-results.py" "$source_dir/docs/results-json.schema.json" \
    "$work/r.json"
# The check itself must fail a file that breaks the schema.
sed 's/"verdict": "passed"/"verdict": "fine"/' "$work/r.json" >"$work/broken.json"
if python3 "$source_dir/tests/fleet/check-results.py" "$source_dir/docs/results-json.schema.json" \
    "$work/broken.json" >/dev/null; then
    echo "FAILED: a file with an undocumented verdict passed the check"
    exit 1
fi
echo "schema test passed"
