#!/usr/bin/env bash
# Fails when a kernel instance built for a higher instruction-set level defines a global
# function outside its own namespace and entry. Such a function (an inline helper or template
# from a shared header, emitted out of line) exists in every instance under one name, and the
# linker keeps any one copy: code that runs on every processor could end up calling the
# AVX-512 one. Prints one line per such function.
#
# Usage: check-instance-symbols.sh NM NAMESPACE ENTRY LIBRARY
set -euo pipefail
nm=$1
namespace=$2
entry=$3
library=$4

# Global (T) and weak (W) code symbols, demangled: "address type name".
found=$("$nm" -C --defined-only "$library" | awk -v ns="$namespace::" -v entry="$entry(" '
    NF >= 3 && ($2 == "T" || $2 == "W") {
        name = $0
        sub(/^[0-9a-fA-F]* +[TW] +/, "", name)
        if (index(name, ns) != 1 && index(name, entry) != 1) print name
    }
')
if [ -n "$found" ]; then
    while IFS= read -r name; do
        echo "check-instance-symbols: $(basename "$library") defines $name outside $namespace" >&2
    done <<<"$found"
    exit 1
fi
echo "check-instance-symbols: $(basename "$library") defines only $namespace:: functions and $entry"
