#!/usr/bin/env bash
# Our whole conversion of the sample photos against libjpeg-turbo's own tools
# doing the part no reducer can avoid: a full float-DCT decode of each photo
# and a float-DCT encode of the reduced size at the same quality. The ratio
# shows whether our reduction and glue add cost beyond the codec's own.
#
# usage: bench/compare-photos.sh [PHOTO_FOLDER] [ROUNDS]
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
photos=${1:-"$here/../shared/testdata/photos"}
rounds=${2:-5}
driver="$here/build/release/vardelo-batch"

for tool in djpeg cjpeg convert /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "installing comparison tools"; \
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq libjpeg-turbo-progs imagemagick time >/dev/null; break; }
done
[[ -x "$driver" ]] || { echo "build first: make build" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$photos"/*.jpg "$work/"

# The reduced sizes come from our own run, so both sides encode the same
# number of pixels; the reduced pictures for cjpeg are made outside the timing.
"$driver" --size 1024 --quality 70 --place current --no-open "$work"/*.jpg > "$work/rows.tsv"
rm -rf "$work"/zdjecia_*
mkdir "$work/reduced"
while IFS=$'\t' read -r name _w _h tw th status _rest; do
  [[ "$status" == "Gotowe" ]] || continue
  convert "$work/$name" -resize "${tw}x${th}!" "$work/reduced/${name%.*}.ppm"
done < "$work/rows.tsv"

now() { date +%s.%N; }
elapsed() { awk -v start="$1" -v end="$(now)" 'BEGIN { print end - start }'; }
smaller() { awk -v a="$1" -v b="$2" 'BEGIN { print (a < b) ? a : b }'; }
best_ours=999999
best_reference=999999
for ((round = 1; round <= rounds; round++)); do
  start=$(now)
  "$driver" --size 1024 --quality 70 --place current --no-open "$work"/*.jpg > /dev/null
  ours=$(elapsed "$start")
  rm -rf "$work"/zdjecia_*

  start=$(now)
  for photo in "$work"/*.jpg; do
    djpeg -dct float -ppm "$photo" > /dev/null
    base=$(basename "${photo%.*}")
    cjpeg -dct float -quality 70 "$work/reduced/$base.ppm" > "$work/reduced/$base.jpg"
  done
  reference=$(elapsed "$start")

  best_ours=$(smaller "$ours" "$best_ours")
  best_reference=$(smaller "$reference" "$best_reference")
done

peak=$(/usr/bin/time -f '%M' "$driver" --size 1024 --quality 70 --place current --no-open "$work"/*.jpg 2>&1 >/dev/null | tail -1)
count=$(ls "$work"/*.jpg | wc -l)
printf 'photos: %s, best of %s rounds\n' "$count" "$rounds"
printf 'vardelo-batch:          %.3f s\n' "$best_ours"
printf 'djpeg + cjpeg:          %.3f s\n' "$best_reference"
printf 'ratio:                  %.2f\n' "$(awk -v a="$best_ours" -v b="$best_reference" 'BEGIN { print a / b }')"
printf 'peak memory (ours):     %s KiB\n' "$peak"
