#!/usr/bin/env bash
# Builds the release packages into dist/: the Windows ZIP (cross-compiled with mingw-w64), the
# Linux x86-64 TGZ and DEB, and the 64-bit Arm Linux TGZ and DEB (cross-compiled with
# Debian's aarch64 cross compiler), all named with the version set in CMakeLists.txt.
# Installs what a fresh machine lacks first (as root on Debian).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 2)
dist="$root/dist"
# MORVANIC_WERROR=1 turns every compiler warning into an error, as in the test builds: with the
# same flags, the packages' objects come from the compiler cache that the test builds filled.
werror=OFF
if [ "${MORVANIC_WERROR:-0}" = "1" ]; then
    werror=ON
fi
# The Windows build trains its profile feedback under Wine, in the project's own prefix.
export WINEDEBUG=-all
export WINEPREFIX="${WINEPREFIX:-$HOME/.wine-morvanic}"

"$root/scripts/setup.sh" --packages

# package <build directory> [cmake options]: a Release build without the tests, packed by
# CPack; the packages are copied to dist/.
package() {
    local build="$1"
    shift
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DMORVANIC_BUILD_TESTS=OFF -DMORVANIC_WERROR="$werror" "$@" >/dev/null
    cmake --build "$build" -j "$jobs"
    rm -rf "$build/packages"
    (cd "$build" && cpack -B "$build/packages")
    find "$build/packages" -maxdepth 1 -type f -exec cp {} "$dist/" \;
}

rm -rf "$dist"
mkdir -p "$dist"
echo "== Windows package (ZIP)"
package "$root/build-package-win" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake"
echo "== Linux packages (TGZ, DEB)"
package "$root/build-package"
echo "== Linux 64-bit Arm packages (TGZ, DEB)"
package "$root/build-package-arm" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu.cmake"
echo "== packages in $dist"
ls -l "$dist"
