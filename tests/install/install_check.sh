#!/bin/sh
# Installs the build into a temporary prefix and checks what a desktop needs
# there: programs, launcher, icons, AppStream data and manual pages, each valid,
# and an installed vardelo-batch that converts a photograph.
# usage: install_check.sh BUILD_DIR PHOTO
set -eu
. "$(dirname "$0")/common.sh"
build=$1 photo=$2
[ -f "$photo" ] || { echo "SKIP: the sample photo $photo is missing"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || fail "cmake --install: $(cat "$work/install.log")"

id=pl.tolvenk.Vardelo
desktop="$prefix/share/applications/$id.desktop"
metainfo="$prefix/share/metainfo/$id.metainfo.xml"
for file in bin/vardelo bin/vardelo-batch share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
    share/icons/hicolor/scalable/apps/$id.svg share/man/man1/vardelo.1.gz share/man/man1/vardelo-batch.1.gz; do
    [ -s "$prefix/$file" ] || fail "not installed: $file"
done
for program in vardelo vardelo-batch; do
    [ -x "$prefix/bin/$program" ] || fail "$program is not executable"
    # An installed program must not look for libraries in the build tree.
    if readelf -d "$prefix/bin/$program" | grep -E 'R(UN)?PATH' | grep -q "$build"; then
        fail "$program keeps a search path into the build tree"
    fi
done

desktop-file-validate "$desktop" || fail "desktop-file-validate refused $desktop"
appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 ||
    fail "appstreamcli refused $metainfo: $(cat "$work/appstream.log")"

entry_value() { grep -m1 "^$1=" "$desktop" | cut -d= -f2-; }
[ "$(entry_value Exec)" = "vardelo %F" ] || fail "Exec is $(entry_value Exec)"
[ "$(entry_value MimeType)" = "image/jpeg;image/bmp;" ] || fail "MimeType is $(entry_value MimeType)"
for category in Graphics Photography; do
    case ";$(entry_value Categories)" in *";$category;"*) ;; *) fail "not in $category: $(entry_value Categories)" ;; esac
done
for key in Name GenericName Comment; do
    [ -n "$(entry_value "$key")" ] || fail "no $key"
    [ -n "$(entry_value "$key\\[pl\\]")" ] || fail "no Polish $key"
done
[ "$(entry_value Icon)" = "$id" ] || fail "Icon is $(entry_value Icon)"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "the AppStream data does not name the launcher"

# Every bitmap icon is as large as its folder says.
for size in 16 22 24 32 48 64 128 256; do
    png="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
    [ -s "$png" ] || fail "no ${size}x${size} icon"
    have=$(/usr/bin/python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]) if d[:8]==b"\x89PNG\r\n\x1a\n" else "not a PNG")' "$png")
    [ "$have" = "${size}x${size}" ] || fail "the ${size}x${size} icon is $have"
done

# The manual pages format without a warning, and the batch driver's page
# names exactly the options its --help names.
for page in vardelo vardelo-batch; do
    warnings=$(gzip -dc "$prefix/share/man/man1/$page.1.gz" | LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z 2>&1)
    [ -z "$warnings" ] || fail "$page.1: $warnings"
done
help_options() { "$prefix/bin/$1" --help | grep -oE '^ +(-[a-z], )?--[a-z-]+' | grep -oE -- '--[a-z-]+' | sort -u; }
page_options() {
    gzip -dc "$prefix/share/man/man1/$1.1.gz" | sed -n '/^\.SH OPTIONS/,/^\.SH [^O]/p' | grep -A1 '^\.TP' |
        grep -oE '\\-\\-[a-z\\-]+' | sed 's/\\//g' | grep -v '^--$' | sort -u
}
for program in vardelo vardelo-batch; do
    help_options $program >"$work/help-$program"
    page_options $program >"$work/page-$program"
    [ -s "$work/help-$program" ] || fail "$program --help names no option"
    diff -u "$work/help-$program" "$work/page-$program" >"$work/options.diff" ||
        fail "the options of $program --help and of its manual page differ: $(cat "$work/options.diff")"
done

converts_a_photo "$prefix/bin/vardelo-batch" "$photo" "$work/run"
echo "installed into $prefix: all present and valid"
