#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build for a while, one after the other.
#   scripts/fuzz.sh <build dir> <seconds per target>
# Each starts from its seed corpus in tests/fuzz/corpus/<target>/ and the shipped files of its
# kind (read only), uses tests/fuzz/<target>.dict when there is one, and keeps what it finds in
# <build dir>/fuzz-corpus/<target>/; a crash, leak or timeout is saved under
# <build dir>/fuzz-artifacts/<target>/ and makes the script fail.
set -uo pipefail

BUILD=$1
SECONDS_EACH=$2
ROOT=$(cd "$(dirname "$0")/.." && pwd)
failed=()
# The shipped files each target reads besides its own seeds.
shipped() {
  case $1 in
    content_record_fuzz) echo "$ROOT/assets/contents" ;;
    script_fuzz) echo "$ROOT/tests/scripts" ;;
    shader_source_fuzz) echo "$ROOT/shaders/glsl" ;;
    localize_csv_fuzz) echo "$ROOT/assets" ;;  # Localization.csv and the other shipped texts
  esac
}
# The longest input each target tries: the texts reader must stay quick on anything up to the
# download cap (1 MiB), the size a hostile tab can reach.
max_len() {
  case $1 in
    localize_csv_fuzz) echo 1048576 ;;
    *) echo 65536 ;;
  esac
}
for bin in "$BUILD"/tests/fuzz/*_fuzz; do
  [ -x "$bin" ] || continue
  name=$(basename "$bin")
  work="$BUILD/fuzz-corpus/$name"
  artifacts="$BUILD/fuzz-artifacts/$name/"
  mkdir -p "$work" "$artifacts"
  dict=()
  [ -f "$ROOT/tests/fuzz/$name.dict" ] && dict=(-dict="$ROOT/tests/fuzz/$name.dict")
  echo "fuzz: $name for ${SECONDS_EACH}s"
  if ! "$bin" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 -max_len="$(max_len "$name")" \
       "${dict[@]}" -print_final_stats=1 -artifact_prefix="$artifacts" "$work" "$ROOT/tests/fuzz/corpus/$name" $(shipped "$name") \
       >"$BUILD/fuzz-$name.log" 2>&1; then
    echo "fuzz: $name FOUND A FAULT (see $BUILD/fuzz-$name.log and $artifacts)"
    failed+=("$name")
  fi
  grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$BUILD/fuzz-$name.log" | sed "s/^/fuzz:   /"
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: faults in ${failed[*]}"
  exit 1
fi
echo "fuzz: nothing found"
