#!/usr/bin/env bash
# Runs the README's headless example commands (all but --record) and fails when one does not end
# within five minutes (a headless run without --frames goes on until stopped), fails, or leaves out
# the file it names.
# Small screens and particle counts keep it cheap; what is checked is that each command, as a user
# copies it, runs to its end. Usage: scripts/readme-commands.sh SLOSH_BINARY [SOURCE_DIR]
set -euo pipefail
bin=$(realpath "$1")
src=$(realpath "${2:-$(dirname "$0")/..}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The lines of the README's command block that start with "slosh ".
mapfile -t lines < <(awk '/^```/{block=!block; next} block && /^slosh /' "$src/README.md")
ran=0 failed=0
for line in "${lines[@]}"; do
  cmd=${line%%#*}
  [[ $cmd == *--headless* && $cmd != *--record* ]] || continue
  read -r -a args <<<"${cmd#slosh }"
  extra=()
  [[ $cmd == *--size* ]] || extra+=(--size 270x600)
  [[ $cmd == *--particles* ]] || extra+=(--particles 4096)
  for i in "${!args[@]}"; do
    [[ ${args[$i]} == tests/* ]] && args[$i]="$src/${args[$i]}"
  done
  ran=$((ran + 1))
  dir="$work/run$ran"
  mkdir -p "$dir"
  if ! (cd "$dir" && timeout 300 "$bin" "${args[@]}" "${extra[@]}" --data-dir "$dir/data" >"$dir/out" 2>&1); then
    echo "readme-commands: FAILED: $cmd"; sed 's/^/  /' "$dir/out" | tail -5
    failed=$((failed + 1))
    continue
  fi
  # Every file the command names (--screenshot, --audio-out, --dump-particles, --sound-log) is there.
  for i in "${!args[@]}"; do
    case ${args[$i]} in
      --screenshot|--audio-out|--dump-particles|--sound-log)
        f=${args[$((i + 1))]}
        if [ ! -s "$dir/$f" ]; then echo "readme-commands: FAILED: $cmd (no $f)"; failed=$((failed + 1)); fi ;;
    esac
  done
done
echo "readme-commands: $((ran - failed)) passed, $failed failed"
[ "$ran" -gt 0 ] && [ "$failed" -eq 0 ]
