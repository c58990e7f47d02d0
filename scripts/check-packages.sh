#!/usr/bin/env bash
# Checks the packages that scripts/package.sh left in dist/ (or the folder given): unpacks
# the Windows ZIP and the Linux TGZs into temporary folders and starts the program from each
# (the .exe under Wine, the Arm program under qemu-user), unpacks the DEBs into scratch roots
# with dpkg -x and starts them from there; checks the DEBs' metadata, their manual page and
# bash completion, and that the packed .exe kept its resources.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dist="${1:-$root/dist}"
export WINEDEBUG=-all
export WINEPREFIX="${WINEPREFIX:-$HOME/.wine-morvanic}"

fail() {
    echo "check-packages: $*" >&2
    exit 1
}

# The one file in dist/ whose name matches the pattern.
one_package() {
    local matches=("$dist"/$1)
    if [ ${#matches[@]} -ne 1 ] || [ ! -f "${matches[0]}" ]; then
        fail "expected one $1 in $dist"
    fi
    echo "${matches[0]}"
}

# probe <label> <program> [launcher]: starts the program with the probe option.
probe() {
    local label="$1" program="$2" output status=0
    shift 2
    [ -f "$program" ] || fail "$label: no $program"
    output=$("$@" "$program" "$probe_option" 2>&1) || status=$?
    [ "$status" -eq 0 ] || fail "$label: $program $probe_option exited with $status: $output"
    grep -qF -- "$probe_expect" <<<"$output" ||
        fail "$label: $program $probe_option printed: $output"
    echo "$label: $program $probe_option runs"
}

# has <label> <file>: the package brought this file along.
has() {
    [ -s "$2" ] || fail "$1: missing ${2#"$scratch"/}"
}

zip=$(one_package "morvanic-benchmark-*-win64.zip")
version=${zip##*/morvanic-benchmark-}
version=${version%-win64.zip}

# Each unpacked program is started with this option; its output must contain this text.
probe_option=--version
probe_expect="morvanic-benchmark $version ("

tgz=$(one_package "morvanic-benchmark-$version-Linux.tar.gz")
architecture=$(dpkg --print-architecture)
deb=$(one_package "morvanic-benchmark_${version}_$architecture.deb")

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

echo "== $(basename "$zip")"
mkdir "$scratch/zip"
(cd "$scratch/zip" && cmake -E tar xf "$zip")
folder="$scratch/zip/morvanic-benchmark-$version-win64"
has ZIP "$folder/README.md"
if [ -f "$root/docs/results-json.md" ]; then
    has ZIP "$folder/results-json.md"
fi
probe ZIP "$folder/morvanic-benchmark.exe" wine
resources=$(x86_64-w64-mingw32-windres -J coff -O rc -i "$folder/morvanic-benchmark.exe") ||
    fail "ZIP: cannot read the resources of the .exe"
grep -qF "VALUE \"ProductVersion\", \"$version\"" <<<"$resources" ||
    fail "ZIP: the .exe has no version resource for $version"
grep -qF "<longPathAware" <<<"$resources" || fail "ZIP: the .exe has no manifest"

# check_linux <label> <tgz> <folder in it> <deb> <debian architecture> [launcher]
check_linux() {
    local label="$1" tgz="$2" top="$3" deb="$4" debian_architecture="$5"
    shift 5
    echo "== $(basename "$tgz")"
    mkdir "$scratch/$label-tgz"
    tar -xzf "$tgz" -C "$scratch/$label-tgz"
    local folder="$scratch/$label-tgz/$top"
    has "$label TGZ" "$folder/share/doc/morvanic-benchmark/README.md"
    has "$label TGZ" "$folder/share/man/man1/morvanic-benchmark.1.gz"
    probe "$label TGZ" "$folder/bin/morvanic-benchmark" "$@"

    echo "== $(basename "$deb")"
    dpkg-deb -I "$deb"
    field() {
        dpkg-deb -f "$deb" "$1"
    }
    [ "$(field Package)" = morvanic-benchmark ] || fail "$label DEB: Package is $(field Package)"
    [ "$(field Version)" = "$version" ] || fail "$label DEB: Version is $(field Version)"
    [ "$(field Architecture)" = "$debian_architecture" ] ||
        fail "$label DEB: Architecture is $(field Architecture)"
    [[ "$(field Maintainer)" == "Morvanic benchmark project <"*">" ]] ||
        fail "$label DEB: Maintainer is $(field Maintainer)"
    # The C and C++ runtime packages with their minimum versions.
    for runtime in libc6 libstdc++6; do
        [[ "$(field Depends)" == *"$runtime (>= "* ]] ||
            fail "$label DEB: Depends lacks $runtime: $(field Depends)"
    done
    dpkg -x "$deb" "$scratch/$label-deb-root"
    local program="$scratch/$label-deb-root/usr/bin/morvanic-benchmark"
    has "$label DEB" "$scratch/$label-deb-root/usr/share/doc/morvanic-benchmark/README.md"
    # The manual page (compressed, as Debian keeps them) and the bash completion, where man and
    # bash-completion look; the page must name the package's version.
    local page="$scratch/$label-deb-root/usr/share/man/man1/morvanic-benchmark.1.gz"
    has "$label DEB" "$page"
    has "$label DEB" "$scratch/$label-deb-root/usr/share/bash-completion/completions/morvanic-benchmark"
    gzip -dc "$page" | grep -qF "morvanic\-benchmark $version" ||
        fail "$label DEB: the manual page is not that of version $version"
    probe "$label DEB" "$program" "$@"
    # The glibc the package asks for must hold every symbol version the program uses.
    local wanted needed
    wanted=$(field Depends | sed -n 's/.*libc6 (>= \([0-9.]*\)).*/\1/p')
    needed=$(LC_ALL=C "$objdump" -T "$program" | grep -o 'GLIBC_[0-9.]*' | sed 's/GLIBC_//' |
        sort -V | tail -1)
    [ "$(printf '%s\n%s\n' "$needed" "$wanted" | sort -V | tail -1)" = "$wanted" ] ||
        fail "$label DEB: the program needs glibc $needed, the package asks for libc6 >= $wanted"
}

objdump=objdump
check_linux x86-64 "$tgz" "morvanic-benchmark-$version-Linux" "$deb" "$architecture"

arm_tgz=$(one_package "morvanic-benchmark-$version-Linux-aarch64.tar.gz")
arm_deb=$(one_package "morvanic-benchmark_${version}_arm64.deb")
objdump=aarch64-linux-gnu-objdump
check_linux arm64 "$arm_tgz" "morvanic-benchmark-$version-Linux-aarch64" "$arm_deb" arm64 \
    qemu-aarch64 -L /usr/aarch64-linux-gnu

echo "check-packages: all packages of version $version run"
