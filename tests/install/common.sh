# Shared by the install and package checks: failing with a reason, and one
# photograph converted by an installed vardelo-batch.

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# jpeg_size FILE: "WIDTH HEIGHT" from the frame header of a JPEG file.
jpeg_size() {
    /usr/bin/python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
if data[:2] != b"\xff\xd8":
    sys.exit("not a JPEG file")
i = 2
while i + 9 < len(data):
    marker, length = data[i + 1], struct.unpack(">H", data[i + 2:i + 4])[0]
    if marker in (0xC0, 0xC1, 0xC2):
        height, width = struct.unpack(">HH", data[i + 5:i + 9])
        print(width, height)
        sys.exit(0)
    i += 2 + length
sys.exit("no frame header")
PY
}

# converts_a_photo BATCH PHOTO WORK: the given vardelo-batch reduces a copy of
# PHOTO to 640 pixels beside it, in a private home, and reports Done with the
# size it wrote.
converts_a_photo() {
    batch=$1 photo=$2 work=$3
    mkdir -p "$work/home/Desktop" "$work/photos"
    cp "$photo" "$work/photos/photo.jpg"
    rows=$(HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
        "$batch" --size 640 --place current --lang en --no-open "$work/photos/photo.jpg") ||
        fail "$batch ended with status $?"
    [ "$(printf '%s\n' "$rows" | wc -l)" -eq 1 ] || fail "one row expected, got: $rows"
    status=$(printf '%s\n' "$rows" | cut -f6)
    [ "$status" = "Done" ] || fail "the row is not Done: $rows"
    target="$(printf '%s\n' "$rows" | cut -f4) $(printf '%s\n' "$rows" | cut -f5)"
    output="$work/photos/images_000/photo_640.jpg"
    [ -s "$output" ] || fail "no output file $output"
    written=$(jpeg_size "$output") || fail "$output: $written"
    [ "$written" = "$target" ] || fail "the row says $target, the file is $written"
    case "$target" in
        "640 "* | *" 640") ;;
        *) fail "the longer side is not 640: $target" ;;
    esac
    cmp -s "$photo" "$work/photos/photo.jpg" || fail "the source changed"
}
