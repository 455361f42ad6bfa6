#!/bin/sh
# The real window on Wayland with Qt's native Wayland platform, twice:
#  1. under weston's headless backend: the window is shown, as the protocol
#     exchange records it (a toplevel with the program's title and desktop id,
#     configured, with a buffer attached);
#  2. under weston's X11 backend inside Xvfb, which, unlike the headless one,
#     has a keyboard: Esc closes the window, the program ends cleanly and saves
#     its settings, keeping the stored window position, which a compositor
#     never reports.
# usage: window_check.sh VARDELO
set -eu
program=$1

skip() { echo "SKIP: $*"; exit 77; }
command -v weston >/dev/null || skip "weston is needed (Debian package weston)"
ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so >/dev/null 2>&1 ||
    skip "Qt's Wayland platform plugin is needed (Debian package qt6-wayland)"
command -v xvfb-run >/dev/null || skip "xvfb-run is needed (Debian package xvfb)"
/usr/bin/python3 -c 'import Xlib' 2>/dev/null || skip "python3-xlib is needed"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
mkdir -p "$work/home/Desktop"
# Qt's Wayland client and the D-Bus library keep buffers to the end of the
# process; the program's own leaks still end the run with a failure.
printf 'leak:libwayland-client.so\nleak:libdbus-1.so\n' >"$work/leaks.supp"

export work program
. "$(dirname "$0")/session_functions.sh"

# 1. Headless.
start_weston wl-headless --backend=headless-backend.so
start_program wl-headless
expect_shown "$work/program-wl-headless.log"
kill -0 $program_pid 2>/dev/null || fail "the program ended on its own: $(tail -20 "$work/program-wl-headless.log")"
kill $program_pid
wait $program_pid 2>/dev/null || true
kill $weston_pid
wait $weston_pid || true
echo "headless: shown"

# 2. With a keyboard.
mkdir -p "$work/home/.config/Tolvenk"
printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Tolvenk\\Vardelo\\WindowPosition]\r\n"Left"=dword:00000064\r\n"Top"=dword:00000046\r\n' \
    >"$work/home/.config/Tolvenk/Vardelo.reg"
cat >"$work/press_escape.py" <<'PY'
import time
from Xlib import X, XK, display
from Xlib.ext import xtest
d = display.Display()
# Weston's output is the only window: the pointer goes inside it, so that the
# X server sends the key there, away from the Vardelo window's controls.
output = [w for w in d.screen().root.query_tree().children if w.get_attributes().map_state == X.IsViewable][0]
g = output.get_geometry()
xtest.fake_input(d, X.MotionNotify, x=g.x + g.width - 5, y=g.y + g.height - 5)
d.sync()
time.sleep(0.2)
escape = d.keysym_to_keycode(XK.string_to_keysym("Escape"))
xtest.fake_input(d, X.KeyPress, escape)
xtest.fake_input(d, X.KeyRelease, escape)
d.sync()
PY
functions=$(cd "$(dirname "$0")" && pwd)/session_functions.sh
cat >"$work/with_keyboard.sh" <<EOF2
#!/bin/sh
set -eu
. "$functions"
start_weston wl-x11 --backend=x11-backend.so
start_program wl-x11
expect_shown "$work/program-wl-x11.log"
wait_for 'wl_keyboard@[0-9]+\.enter' "$work/program-wl-x11.log" || fail "the window never got the keyboard"
/usr/bin/python3 "$work/press_escape.py"
tries=0
while kill -0 \$program_pid 2>/dev/null; do
    tries=\$((tries + 1))
    [ \$tries -le 300 ] || { kill \$program_pid; kill \$weston_pid; fail "Esc did not close the window"; }
    sleep 0.1
done
status=0
wait \$program_pid || status=\$?
kill \$weston_pid
[ \$status -eq 0 ] || fail "the program ended with status \$status: \$(grep -v '^\\[' "$work/program-wl-x11.log" | tail -20)"
EOF2
env -u WAYLAND_DISPLAY xvfb-run -a -s '-screen 0 1280x1024x24' sh "$work/with_keyboard.sh" >"$work/keyboard.log" 2>&1 ||
    fail "with a keyboard: $(cat "$work/keyboard.log")"
hive="$work/home/.config/Tolvenk/Vardelo.reg"
grep -q 'ImageSize' "$hive" || fail "closing did not save the settings: $(cat "$hive")"
grep -q '"Left"=dword:00000064' "$hive" && grep -q '"Top"=dword:00000046' "$hive" ||
    fail "the stored window position was lost: $(cat "$hive")"
echo "with a keyboard: shown, closed by Esc, settings saved with the stored position"
