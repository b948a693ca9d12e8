#!/usr/bin/env bash
# The compiler launcher shares one cache between checkouts. A precompiled
# header built in one checkout names that checkout's files, so another
# checkout must build its own: one handed over from the cache is refused by
# clang once the first checkout is gone.
#   tst_CcacheLaunch.sh <launcher> <ccache> <clang++>
set -euo pipefail
launcher="$1"
ccache="$2"
compiler="$3"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export CCACHE_DIR="$work/cache"

# The commands CMake gives clang for a precompiled header and for a file
# that uses it, in the checkout $1.
pch() {
    local build="$work/$1/build"
    (cd "$build" && "$launcher" "$ccache" "$work/$1" "$compiler" -Xclang -fno-pch-timestamp -std=c++20 \
        -Xclang -emit-pch -Xclang -include -Xclang "$build/cmake_pch.hxx" -x c++-header \
        -MD -MT cmake_pch.hxx.pch -MF cmake_pch.hxx.pch.d -o cmake_pch.hxx.pch -c "$build/cmake_pch.hxx.cxx")
}
use() {
    local build="$work/$1/build"
    (cd "$build" && "$launcher" "$ccache" "$work/$1" "$compiler" -Xclang -fno-pch-timestamp -std=c++20 \
        -Xclang -include-pch -Xclang "$build/cmake_pch.hxx.pch" -Xclang -include -Xclang "$build/cmake_pch.hxx" \
        -MD -MT use.o -MF use.o.d -o use.o -c "$work/$1/use.cpp")
}

for checkout in first second; do
    mkdir -p "$work/$checkout/build"
    printf '#include <vector>\n' >"$work/$checkout/build/cmake_pch.hxx"
    printf '/* generated */\n' >"$work/$checkout/build/cmake_pch.hxx.cxx"
    printf 'int Count() { return int(std::vector<int>(3).size()); }\n' >"$work/$checkout/use.cpp"
done

pch first
use first
pch second
rm -rf "$work/first"
# An unchanged file comes from the cache; a changed one is compiled, with the
# second checkout's own header.
use second
hits="$("$ccache" --print-stats | awk '$1 == "direct_cache_hit" { print $2 }')"
if [[ "${hits:-0}" -lt 1 ]]; then
    echo "the unchanged file missed the cache" >&2
    exit 1
fi
printf 'int Count() { return int(std::vector<int>(4).size()); }\n' >"$work/second/use.cpp"
use second
echo "the second checkout compiled with its own precompiled header"
