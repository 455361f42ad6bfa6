#!/usr/bin/env bash
# A 200-megapixel photograph, baseline and progressive (4:2:0 as cameras
# write it, and progressive 4:4:4, the costliest layout), must still convert
# within the decode budget: time, peak memory and row status of each.
#   bench/large-photos.sh [BATCH_EXE]    (default build/release/vardelo-batch)
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
batch=${1:-$repo/build/release/vardelo-batch}
writer=${WRITER:-$repo/build/release/write-large-jpeg}
[[ -x "$writer" ]] || cmake --build "$repo/build/release" --target write-large-jpeg >/dev/null
width=${WIDTH:-16384}
height=${HEIGHT:-12288}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home/Desktop"
printf '%-28s %10s %9s %9s  %s\n' file "file MB" seconds "peak MB" "row status"
for layout in "baseline" "progressive" "progressive 444"; do
  name="large-${layout// /-}.jpg"
  "$writer" "$work/$name" "$width" "$height" $layout >/dev/null
  row=$(HOME="$work/home" /usr/bin/time -f '%e %M' -o "$work/time" \
    "$batch" --lang en --no-open --place current "$work/$name" | cut -f6)
  read -r seconds peak_kb < "$work/time"
  printf '%-28s %10s %9s %9s  %s\n' "$name" "$(( $(stat -c %s "$work/$name") / 1048576 ))" "$seconds" \
    "$((peak_kb / 1024))" "$row"
  rm -f "$work/$name"
done
