# Sourced by the fleet tests (and the manual page's and completion's): skip "<reason>" reports
# the test skipped (exit 77) when a tool it needs is missing, except in CI, where every such
# test is required and a missing tool fails. skip_install_hint says what installs the tools.
skip() {
    if [ "${CI:-}" = "true" ]; then
        echo "FAILED: $* (required in CI; ${skip_install_hint:-scripts/setup.sh --fleet installs it})"
        exit 1
    fi
    echo "SKIPPED: $*"
    exit 77
}
