# Sourced by the fleet tests: skip "<reason>" reports the test skipped (exit 77) when a tool it
# needs is missing, except in CI, where every fleet test is required and a missing tool fails.
skip() {
    if [ "${CI:-}" = "true" ]; then
        echo "FAILED: $* (required in CI; scripts/setup.sh --fleet installs it)"
        exit 1
    fi
    echo "SKIPPED: $*"
    exit 77
}
