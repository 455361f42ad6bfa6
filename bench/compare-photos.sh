#!/usr/bin/env bash
# Our whole conversion of the sample photos against libjpeg-turbo's own tools
# doing the part no reducer can avoid: a full float-DCT decode of each photo
# and a float-DCT encode of the reduced size at the same quality. The ratios
# show whether our reduction and glue add cost beyond the codec's own, and
# whether working on two rows at once uses the second core as well as running
# the two tools on two photos at once does.
#
# usage: bench/compare-photos.sh [PHOTO_FOLDER] [ROUNDS]
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
photos=${1:-"$here/../shared/testdata/photos"}
rounds=${2:-5}
driver="$here/build/release/vardelo-batch"

for tool in djpeg cjpeg /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "installing comparison tools"; \
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq libjpeg-turbo-progs time >/dev/null; break; }
done
[[ -x "$driver" ]] || { echo "build first: make build" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$photos"/*.jpg "$work/"
options=(--size 1024 --quality 70 --place current --no-open)

# The reduced pictures for cjpeg are our own copies decoded again, outside
# the timing, so both sides encode the same number of pixels.
"$driver" "${options[@]}" --jobs 1 "$work"/*.jpg > "$work/rows.tsv"
mkdir "$work/reduced"
while IFS=$'\t' read -r name _w _h _tw _th status _rest; do
  [[ "$status" == "Gotowe" ]] || continue
  djpeg -ppm "$work"/zdjecia_000/"${name%.*}"_1024.jpg > "$work/reduced/${name%.*}.ppm"
done < "$work/rows.tsv"
rm -rf "$work"/zdjecia_*

# One photo the way the reference does it: decode in full, encode the reduced size.
reference_one() {
  local photo=$1 reduced=$2
  local base
  base=$(basename "${photo%.*}")
  djpeg -dct float -ppm "$photo" > /dev/null
  cjpeg -dct float -quality 70 "$reduced/$base.ppm" > "$reduced/$base.jpg"
}
export -f reference_one

now() { date +%s.%N; }
elapsed() { awk -v start="$1" -v end="$(now)" 'BEGIN { print end - start }'; }
smaller() { awk -v a="$1" -v b="$2" 'BEGIN { print (a < b) ? a : b }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

best_one_job=999999
best_two_jobs=999999
best_reference=999999
best_reference_pairs=999999
for ((round = 1; round <= rounds; round++)); do
  start=$(now)
  "$driver" "${options[@]}" --jobs 1 "$work"/*.jpg > /dev/null
  best_one_job=$(smaller "$(elapsed "$start")" "$best_one_job")
  rm -rf "$work"/zdjecia_*

  start=$(now)
  "$driver" "${options[@]}" --jobs 2 "$work"/*.jpg > /dev/null
  best_two_jobs=$(smaller "$(elapsed "$start")" "$best_two_jobs")
  rm -rf "$work"/zdjecia_*

  start=$(now)
  for photo in "$work"/*.jpg; do reference_one "$photo" "$work/reduced"; done
  best_reference=$(smaller "$(elapsed "$start")" "$best_reference")

  start=$(now)
  printf '%s\0' "$work"/*.jpg | xargs -0 -P 2 -I{} bash -c 'reference_one "$1" "$2"' _ {} "$work/reduced"
  best_reference_pairs=$(smaller "$(elapsed "$start")" "$best_reference_pairs")
done

peak_of() { /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -1; }
peak_one_job=$(peak_of "$driver" "${options[@]}" --jobs 1 "$work"/*.jpg)
rm -rf "$work"/zdjecia_*
peak_two_jobs=$(peak_of "$driver" "${options[@]}" --jobs 2 "$work"/*.jpg)
rm -rf "$work"/zdjecia_*
# Two tools at once hold at most the two largest decodes together.
peak_reference=0
for photo in "$work"/*.jpg; do
  peak=$(peak_of djpeg -dct float -ppm "$photo")
  peak_reference=$(awk -v a="$peak" -v b="$peak_reference" 'BEGIN { print (a > b) ? a : b }')
done

count=$(ls "$work"/*.jpg | wc -l)
printf 'photos: %s, best of %s rounds\n' "$count" "$rounds"
printf 'vardelo-batch --jobs 1:        %.3f s   peak %s KiB\n' "$best_one_job" "$peak_one_job"
printf 'vardelo-batch --jobs 2:        %.3f s   peak %s KiB\n' "$best_two_jobs" "$peak_two_jobs"
printf 'djpeg + cjpeg, one at a time:  %.3f s   peak %s KiB\n' "$best_reference" "$peak_reference"
printf 'djpeg + cjpeg, two at a time:  %.3f s   peak about %s KiB (twice the largest)\n' \
  "$best_reference_pairs" "$((2 * peak_reference))"
printf 'jobs 1 / one at a time:        %s\n' "$(ratio "$best_one_job" "$best_reference")"
printf 'throughput jobs 2 / jobs 1:    %s\n' "$(ratio "$best_one_job" "$best_two_jobs")"
printf 'jobs 2 / two at a time:        %s\n' "$(ratio "$best_two_jobs" "$best_reference_pairs")"
