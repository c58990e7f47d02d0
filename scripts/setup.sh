#!/usr/bin/env bash
# Installs what building and testing need and a fresh machine may lack. With
# --windows it also installs the mingw-w64 cross compiler and Wine; with --packages
# everything scripts/package.sh needs: the Windows and Arm tools, and dpkg-shlibdeps and file for
# the Debian package's dependencies; with --fleet the real tools of the fleet tests: Slurm
# (slurmctld, slurmd, slurm-client), munge, ansible-core, python3-jsonschema and iproute2, and
# the metrics test's Prometheus node exporter, promtool (prometheus) and curl; with
# --arm the 64-bit Arm cross compiler and qemu-user, which runs the Arm programs here. With
# --browser, or under CI (CI=true), it installs Chromium, which the fleet report's page test
# draws the page with; under CI also groff, man-db, mandoc and bash-completion, for the tests of
# the manual page and the shell completion. With --bench the yardstick of the bench/ scripts
# (sysbench) and hyperfine.
set -euo pipefail

windows=0
packages=0
fleet=0
arm=0
browser=0
bench=0
if [ "${CI:-}" = "true" ]; then
    browser=1
fi
for argument in "$@"; do
    case "$argument" in
    --windows) windows=1 ;;
    --packages) windows=1 arm=1 packages=1 ;;
    --fleet) fleet=1 ;;
    --arm) arm=1 ;;
    --browser) browser=1 ;;
    --bench) bench=1 ;;
    *)
        echo "setup: unknown option $argument" >&2
        exit 2
        ;;
    esac
done

need=()
command -v cmake >/dev/null || need+=(cmake)
command -v g++ >/dev/null || need+=(g++)
command -v ninja >/dev/null || need+=(ninja-build)
[ -f /usr/src/googletest/CMakeLists.txt ] || need+=(googletest)
command -v clang-format >/dev/null || need+=(clang-format)
[ -f /usr/include/nlohmann/json.hpp ] || need+=(nlohmann-json3-dev)
command -v python3 >/dev/null || need+=(python3)
# The manual page's test renders it with groff and man and lints it with mandoc; the completion's
# test loads bash-completion. Elsewhere those tests report themselves skipped.
if [ "${CI:-}" = "true" ]; then
    command -v groff >/dev/null || need+=(groff)
    command -v man >/dev/null || need+=(man-db)
    command -v mandoc >/dev/null || need+=(mandoc)
    [ -f /usr/share/bash-completion/bash_completion ] || need+=(bash-completion)
fi
# The compiler cache every build goes through where it is installed (see CMakeLists.txt).
command -v ccache >/dev/null || need+=(ccache)
if [ "$browser" = 1 ]; then
    command -v chromium >/dev/null || need+=(chromium)
fi
if [ "$windows" = 1 ]; then
    command -v x86_64-w64-mingw32-g++-posix >/dev/null || need+=(g++-mingw-w64-x86-64)
    command -v wine >/dev/null || need+=(wine wine64)
fi
if [ "$arm" = 1 ]; then
    command -v aarch64-linux-gnu-g++ >/dev/null || need+=(g++-aarch64-linux-gnu)
    command -v qemu-aarch64 >/dev/null || need+=(qemu-user)
fi
if [ "$bench" = 1 ]; then
    command -v sysbench >/dev/null || need+=(sysbench)
    command -v hyperfine >/dev/null || need+=(hyperfine)
fi
if [ "$packages" = 1 ]; then
    command -v dpkg-shlibdeps >/dev/null || need+=(dpkg-dev)
    command -v file >/dev/null || need+=(file)
fi
fleet_need=()
if [ "$fleet" = 1 ]; then
    # The daemons live in /usr/sbin, which a user's PATH may lack.
    [ -x /usr/sbin/slurmctld ] || fleet_need+=(slurmctld)
    [ -x /usr/sbin/slurmd ] || fleet_need+=(slurmd)
    command -v sbatch >/dev/null || fleet_need+=(slurm-client)
    [ -x /usr/sbin/munged ] || fleet_need+=(munge)
    command -v ansible-playbook >/dev/null || fleet_need+=(ansible-core)
    python3 -c 'import jsonschema' 2>/dev/null || fleet_need+=(python3-jsonschema)
    # ss: the local cluster checks its ports before starting.
    command -v ss >/dev/null || fleet_need+=(iproute2)
    # The metrics test: a real node exporter, promtool's check, curl to scrape.
    command -v prometheus-node-exporter >/dev/null || fleet_need+=(prometheus-node-exporter)
    command -v promtool >/dev/null || fleet_need+=(prometheus)
    command -v curl >/dev/null || fleet_need+=(curl)
fi

if [ $((${#need[@]} + ${#fleet_need[@]})) -gt 0 ]; then
    if [ "$(id -u)" -ne 0 ] || ! command -v apt-get >/dev/null; then
        echo "setup: please install: ${need[*]} ${fleet_need[*]}" >&2
        exit 1
    fi
    echo "setup: installing ${need[*]} ${fleet_need[*]}"
    apt-get update -qq
fi
if [ ${#need[@]} -gt 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" >/dev/null
fi
if [ ${#fleet_need[@]} -gt 0 ]; then
    # Without recommends, which would bring a mail server and a database along. The daemons
    # are not started here: the fleet tests start their own (scripts/fleet/local-cluster.sh).
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
        "${fleet_need[@]}" >/dev/null
fi
