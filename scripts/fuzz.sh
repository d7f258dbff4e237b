#!/usr/bin/env bash
# Runs the libFuzzer harnesses of fuzz/ from their seed corpora, with their
# dictionaries, one after the other:
#   scripts/fuzz.sh [NAME|all] [SECONDS]     (all, 60 seconds each by default)
# NAME is a harness of fuzz/ (json, plist, keyed_archive, media_header,
# url_router, push, html_page). Builds them first (scripts/sanitize-build.sh).
# The inputs a run finds are kept in $KRM_SANITIZE_DIR/fuzz/corpus/NAME for the
# next run (the seeds in the tree stay as they are). A crash, a leak, an input
# that takes longer than the harness's time limit (25 seconds; 5 for the page
# reader, which reads any page of up to 1 MB in one pass, so that a seed of a
# shape that once cost it quadratic time fails at once) or a sanitizer report
# stops the run, prints the input's bytes and leaves it in
# $KRM_SANITIZE_DIR/fuzz/crash-NAME-*; the script then fails.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
which="${1:-all}"
seconds="${2:-60}"
names=(json plist keyed_archive media_header url_router push html_page)
if [ "$which" != all ]; then
  [[ " ${names[*]} " == *" $which "* ]] || { echo "no harness named $which (one of: ${names[*]})" >&2; exit 2; }
  names=("$which")
fi
targets=()
for n in "${names[@]}"; do targets+=(--target "fuzz_$n"); done
bash scripts/sanitize-build.sh "${targets[@]}"
dir="$root/${KRM_SANITIZE_DIR:-build-san}/fuzz"
export ASAN_OPTIONS="detect_leaks=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"

failed=0
for n in "${names[@]}"; do
  corpus="$dir/corpus/$n"
  mkdir -p "$corpus"
  dict=()
  [ -f "$root/fuzz/dict/$n.dict" ] && dict=(-dict="$root/fuzz/dict/$n.dict")
  log="$dir/$n.log"
  echo "== fuzz_$n for $seconds s"
  status=0
  limit=25
  lengths=()
  : >"$log"
  if [ "$n" = html_page ]; then
    # Its seeds hold 1 MB pages: each is read whole once under the limit, then
    # the fuzzing makes pages of up to 16 KB, so that it runs many of them.
    limit=5
    lengths=(-max_len=16384)
    "$dir/fuzz_$n" -timeout="$limit" -artifact_prefix="$dir/crash-$n-" "$root/fuzz/corpus/$n"/* >"$log" 2>&1 || status=$?
  fi
  if [ "$status" -eq 0 ]; then
    "$dir/fuzz_$n" -max_total_time="$seconds" -timeout="$limit" "${lengths[@]}" -print_final_stats=1 \
      -artifact_prefix="$dir/crash-$n-" "${dict[@]}" "$corpus" "$root/fuzz/corpus/$n" >>"$log" 2>&1 || status=$?
  fi
  grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$log" | sed "s/^/   /" || true
  if [ "$status" -ne 0 ]; then
    failed=1
    echo "!! fuzz_$n failed (exit $status); the report:"
    grep -v -E "^#[0-9]+\s+(NEW|REDUCE|pulse|INITED|RELOAD)" "$log" | tail -n 80
    artifact=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log" | tail -n 1)
    if [ -n "$artifact" ] && [ -f "$artifact" ]; then
      echo "!! the input ($(wc -c <"$artifact") bytes, $artifact):"
      od -A d -t x1z -v "$artifact" | head -n 256
      echo "!! reproduce: $dir/fuzz_$n $artifact"
    fi
  fi
done
exit "$failed"
