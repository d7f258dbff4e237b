#!/usr/bin/env bash
# Configures and builds the sanitizer build (clang, AddressSanitizer,
# UndefinedBehaviorSanitizer, leak detection, libFuzzer coverage) in
# $KRM_SANITIZE_DIR (default build-san): the test binaries, the programs they
# run and the fuzz harnesses. Arguments go to `cmake --build` (--target NAME).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --sanitize
dir="${KRM_SANITIZE_DIR:-build-san}"
if [ ! -f "$dir/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Sanitize \
    -DKRM_FUZZ=ON -DKRM_BUILD_BENCH=OFF
fi
cmake --build "$dir" "$@"
