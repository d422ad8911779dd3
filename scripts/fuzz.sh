#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UBSan on) in build-fuzz/ and runs each for
# the given number of seconds (default 300), starting from its saved inputs in tests/fuzz/regressions/.
# New findings are written to build-fuzz/findings/<target>/; the corpus grows in build-fuzz/corpus/<target>/.
#
#   scripts/fuzz.sh [seconds] [target...]      targets: elementSet jsonFeed propertyList vertexFile
#                                               magneticModel gzipBody exoplanetDatabase (default: all)
# Needs clang and libclang-rt-14-dev (scripts/install-deps.sh installs them; the normal build does not use them). ORVELLA_FUZZ_JOBS sets the build's -j.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-300}"
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    targets=(elementSet jsonFeed propertyList vertexFile magneticModel gzipBody exoplanetDatabase)
fi

if ! command -v clang++ >/dev/null; then
    echo "fuzz.sh: clang++ is not installed (apt-get install clang libclang-rt-14-dev)" >&2
    exit 1
fi

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DORVELLA_FUZZ=ON -DORVELLA_SANITIZE=ON -DORVELLA_BUILD_TESTS=OFF -DORVELLA_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "${ORVELLA_FUZZ_JOBS:-3}" --target "${targets[@]/#/fuzz_}"

export ORVELLA_RESOURCES="$PWD/resources"
export ORVELLA_HOME="$PWD/build-fuzz/home"
export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
mkdir -p "$ORVELLA_HOME"

status=0
for target in "${targets[@]}"; do
    corpus="build-fuzz/corpus/$target"
    findings="build-fuzz/findings/$target"
    mkdir -p "$corpus" "$findings"
    # Property lists nest by reference, about 7 bytes a level: 1 MiB reaches past 100,000 levels (the
    # saved deep-100001.bplist). Other targets reach their deepest inputs within 256 KiB.
    max_len=262144
    if [ "$target" = propertyList ]; then max_len=1048576; fi
    echo "== $target for ${seconds} s"
    if ! "build-fuzz/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -max_len="$max_len" -artifact_prefix="$findings/" -print_final_stats=1 \
        "$corpus" "tests/fuzz/regressions/$target" 2>"build-fuzz/$target.log"; then
        echo "   FAILED: see build-fuzz/$target.log and $findings/" >&2
        status=1
    else
        grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "build-fuzz/$target.log" | sed 's/^/   /'
    fi
done
exit $status
