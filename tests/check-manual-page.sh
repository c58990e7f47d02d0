#!/usr/bin/env bash
# The manual page as built and as installed: groff (-ww, every warning) and mandoc -T lint
# (where installed) must have nothing to say about it, man must render it with every option
# that -h lists, and cmake --install must put it, with the bash completion, where man and
# bash-completion look.
#
#   check-manual-page.sh <morvanic-benchmark> <manual page> <build directory> <source directory>
#
# Exit status 77 (skipped, reason on standard output) when groff or man is not installed,
# unless CI=true, where that is a failure.
set -euo pipefail
program=$(realpath "$1")
page=$(realpath "$2")
build=$(realpath "$3")
source_dir=$(realpath "$4")

skip_install_hint="scripts/setup.sh installs it"
source "$source_dir/tests/fleet/skip-without-tools.sh"
command -v groff >/dev/null || skip "groff is not installed"
command -v man >/dev/null || skip "man (man-db) is not installed"

work=$(mktemp -d /tmp/morvanic-manual-test.XXXXXX)
trap 'rm -rf "$work"' EXIT
status=0
fail() {
    echo "FAILED: $*"
    status=1
}

echo "== groff -ww -z -man"
groff -ww -z -man "$page" >"$work/groff.txt" 2>&1 || fail "groff failed"
if [ -s "$work/groff.txt" ]; then
    cat "$work/groff.txt"
    fail "groff warns about the page"
fi

if command -v mandoc >/dev/null; then
    echo "== mandoc -T lint"
    # mandoc names the file in each message; with nothing to say it exits 0 and is silent.
    mandoc -T lint -W all "$page" >"$work/mandoc.txt" 2>&1 || true
    if [ -s "$work/mandoc.txt" ]; then
        cat "$work/mandoc.txt"
        fail "mandoc finds fault with the page"
    fi
else
    echo "== mandoc not installed: lint skipped"
fi

# render <page>: the page as man shows it on a terminal 100 columns wide, as plain text.
render() {
    MANWIDTH=100 man --no-hyphenation --no-justification -l "$1" | col -b
}

echo "== man renders every option that -h lists"
render "$page" 2>"$work/man-errors.txt" >"$work/rendered.txt"
if [ -s "$work/man-errors.txt" ]; then
    cat "$work/man-errors.txt"
    fail "man reports errors"
fi
# shellcheck disable=SC2086 # the emulator of a cross build and its options
${MORVANIC_PROGRAM_EMULATOR:-} "$program" -h >"$work/help.txt" 2>&1
# The usage text's lines start with a tab, the other options' with three spaces.
options=$(sed -nE 's/^(\t |   )(-[-a-z]*).*/\2/p' "$work/help.txt")
[ "$(wc -w <<<"$options")" -ge 20 ] || fail "too few options in the help: $options"
for option in $options; do
    # The option at the start of its entry in OPTIONS, as typed (a plain ASCII hyphen).
    grep -qE "^ {7}$option( |$)" "$work/rendered.txt" || fail "$option is not in the rendered page"
done
for section in NAME SYNOPSIS DESCRIPTION OPTIONS FILES "EXIT STATUS" ENVIRONMENT EXAMPLES; do
    grep -qx "$section" "$work/rendered.txt" || fail "no section $section"
done

echo "== cmake --install"
cmake --install "$build" --prefix "$work/prefix" >/dev/null
installed_page=$(find "$work/prefix/share/man/man1" -name 'morvanic-benchmark.1*' 2>/dev/null)
[ -n "$installed_page" ] || fail "no manual page in share/man/man1"
[ -f "$work/prefix/share/bash-completion/completions/morvanic-benchmark" ] ||
    fail "no bash completion in share/bash-completion/completions"
if [ -n "$installed_page" ]; then
    render "$installed_page" 2>/dev/null | cmp -s - "$work/rendered.txt" ||
        fail "the installed page is not the built one"
fi

[ "$status" -eq 0 ] && echo "manual page: no warnings, every option rendered, installed"
exit "$status"
