#!/usr/bin/env bash
# Fuzzes one of the files the program reads with libFuzzer, starting from the committed corpus.
# Usage: tools/fuzz.sh font|driver|recording [seconds]   (default 60 seconds)
# New inputs that libFuzzer finds go to build/fuzz/corpus-TARGET/; crashes to build/fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:?usage: tools/fuzz.sh font|driver|recording [seconds]}
seconds=${2:-60}
tools/install-deps.sh --tests clang libclang-rt-14-dev
cmake -S . -B build/fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORALIMBUS_FUZZ=ON -DKORALIMBUS_SDL=OFF \
  -DKORALIMBUS_BENCH=OFF -DKORALIMBUS_SANITIZE=ON >/dev/null
cmake --build build/fuzz -j "$(nproc)" --target "fuzz_$target" kor_drivers
mkdir -p "build/fuzz/corpus-$target"
cd build/fuzz
exec "./fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 \
  -artifact_prefix=./ "corpus-$target" "../../fuzz/corpus/$target"
