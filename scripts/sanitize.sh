#!/usr/bin/env bash
# Builds every test binary with AddressSanitizer, UndefinedBehaviorSanitizer
# and leak detection (scripts/sanitize-build.sh) and runs the whole suite. A
# test fails on a sanitizer report or a leak at its exit; ctest prints the
# report. Arguments go to ctest (-R PATTERN).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/sanitize-build.sh
dir="${KRM_SANITIZE_DIR:-build-san}"
export ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
cd "$dir"
ctest --output-on-failure -j "$(nproc)" "$@"
