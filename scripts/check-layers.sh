#!/usr/bin/env bash
# Fails when a source file includes a header from a layer above its own. The layers, top to
# bottom: app -> fleet -> report -> benchmark -> kernels -> records, platform. A layer may include
# its own headers and those of any layer below it; records and platform include only their
# own. Prints one line per wrong-way include.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

declare -A rank=([app]=6 [fleet]=5 [report]=4 [benchmark]=3 [kernels]=2 [records]=1 [platform]=1)

status=0
for layer in "${!rank[@]}"; do
    while IFS= read -r match; do
        file=${match%%:*}
        rest=${match#*:}
        line=${rest%%:*}
        included=$(sed -E 's/.*#include "([^"/]+)\/.*/\1/' <<<"${rest#*:}")
        [ -n "${rank[$included]:-}" ] || continue
        if [ "$included" != "$layer" ] && [ "${rank[$included]}" -ge "${rank[$layer]}" ]; then
            echo "$file:$line: $layer/ may not include from $included/" >&2
            status=1
        fi
    done < <(grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[^"/]+/' \
                 "$layer"/*.h "$layer"/*.cpp 2>/dev/null || true)
done
if [ "$status" -eq 0 ]; then
    echo "check-layers: every include goes down the layers"
fi
exit "$status"
