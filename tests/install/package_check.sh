#!/bin/sh
# Builds the Debian package of the build tree and checks it: its files, its
# computed dependencies with the Wayland platform plugin among them, and that
# the packaged vardelo-batch converts a photograph.
# usage: package_check.sh BUILD_DIR PHOTO
set -eu
. "$(dirname "$0")/common.sh"
build=$1 photo=$2
[ -f "$photo" ] || { echo "SKIP: the sample photo $photo is missing"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpack --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
    fail "cpack: $(cat "$work/cpack.log")"
set -- "$work"/package/*.deb
[ $# -eq 1 ] && [ -f "$1" ] || fail "cpack made no single .deb: $(ls "$work/package")"
deb=$1

dpkg-deb --contents "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/contents"
id=pl.tolvenk.Vardelo
for file in /usr/bin/vardelo /usr/bin/vardelo-batch /usr/share/applications/$id.desktop \
    /usr/share/metainfo/$id.metainfo.xml /usr/share/icons/hicolor/scalable/apps/$id.svg \
    /usr/share/icons/hicolor/48x48/apps/$id.png /usr/share/icons/hicolor/256x256/apps/$id.png \
    /usr/share/man/man1/vardelo.1.gz /usr/share/man/man1/vardelo-batch.1.gz; do
    grep -qxF "$file" "$work/contents" || fail "the package lacks $file; it holds: $(cat "$work/contents")"
done
if grep -v '^/usr/' "$work/contents" | grep -v '^/$' | grep -q .; then
    fail "the package installs outside /usr: $(grep -v '^/usr/' "$work/contents")"
fi

[ "$(dpkg-deb -f "$deb" Package)" = vardelo ] || fail "the package is called $(dpkg-deb -f "$deb" Package)"
depends=$(dpkg-deb -f "$deb" Depends)
# The libraries come from dpkg-shlibdeps, with versions; only the plugin,
# which no binary links, is named by hand.
for library in libqt6widgets6 libqt6gui6 libqt6core6 libjpeg62-turbo libc6 libstdc++6; do
    case ", $depends" in
        *", $library (>= "*) ;;
        *) fail "Depends lacks a computed $library: $depends" ;;
    esac
done
case ", $depends," in
    *", qt6-wayland,"*) ;;
    *) fail "Depends lacks qt6-wayland: $depends" ;;
esac

dpkg-deb -x "$deb" "$work/root"
converts_a_photo "$work/root/usr/bin/vardelo-batch" "$photo" "$work/run"
echo "$(basename "$deb"): $(wc -l <"$work/contents") entries; Depends: $depends"
