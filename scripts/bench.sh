#!/usr/bin/env bash
# make bench: runs every benchmark program and writes its JSON next to the build.
set -euo pipefail
build=$1
out="$build/bench-results"
mkdir -p "$out"
shopt -s nullglob
found=0
for b in "$build"/bench/*_bench; do
  [ -x "$b" ] || continue
  found=1
  name=$(basename "$b")
  echo "== $name"
  "$b" --benchmark_out="$out/$name.json" --benchmark_out_format=json \
       --benchmark_repetitions=${BENCH_REPS:-3} --benchmark_report_aggregates_only=true
done
[ $found -eq 1 ] || echo "no benchmarks built"
echo "results: $out"
