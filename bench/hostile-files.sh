#!/usr/bin/env bash
# What each hostile image costs one row of a release build: wall time, peak
# memory and the row's status, one file per run of the headless driver.
#   bench/hostile-files.sh [BATCH_EXE]    (default build/release/vardelo-batch)
# The files are built by write-hostile-files (cmake target of the same name).
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
batch=${1:-$repo/build/release/vardelo-batch}
writer=${WRITER:-$repo/build/release/write-hostile-files}
[[ -x "$writer" ]] || cmake --build "$repo/build/release" --target write-hostile-files >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$writer" "$work/files" >/dev/null

printf '%-32s %9s %12s  %s\n' file seconds "peak MB" "row status"
for file in "$work"/files/*.jpg "$work"/files/*.bmp; do
  run="$work/run-$(basename "$file")"
  mkdir -p "$run/home/Desktop"
  cp "$file" "$run/"
  row=$(HOME="$run/home" XDG_CONFIG_HOME="$run/home/.config" /usr/bin/time -f '%e %M' -o "$run/time" \
    "$batch" --lang en --no-open --place current "$run/$(basename "$file")" | cut -f6)
  read -r seconds peak_kb < "$run/time"
  printf '%-32s %9s %12s  %s\n' "$(basename "$file")" "$seconds" "$((peak_kb / 1024))" "$row"
done
