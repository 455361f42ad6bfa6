# Shell functions of the Wayland window check; they expect $work (the
# session's folder) and $program (the vardelo to start).

fail() { echo "FAIL: $*" >&2; exit 1; }

# wait_for PATTERN FILE: up to 30 s for an extended regular expression to
# appear in a growing log.
wait_for() {
    tries=0
    until grep -qE "$1" "$2" 2>/dev/null; do
        tries=$((tries + 1))
        [ $tries -le 300 ] || return 1
        sleep 0.1
    done
}

start_weston() {
    socket=$1
    shift
    XDG_RUNTIME_DIR="$work/runtime" weston --socket="$socket" --idle-time=0 --width=1024 --height=768 \
        --use-pixman "$@" >"$work/$socket.log" 2>&1 &
    weston_pid=$!
    tries=0
    until [ -S "$work/runtime/$socket" ]; do
        tries=$((tries + 1))
        [ $tries -le 300 ] || fail "weston did not start: $(cat "$work/$socket.log")"
        sleep 0.1
    done
}

start_program() {
    socket=$1
    env -u DISPLAY -u QT_QPA_PLATFORMTHEME HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
        XDG_RUNTIME_DIR="$work/runtime" WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client \
        LSAN_OPTIONS="suppressions=$work/leaks.supp" "$program" >"$work/program-$socket.log" 2>&1 &
    program_pid=$!
}

# The window is shown once its toplevel, named and configured, has a buffer.
expect_shown() {
    log=$1
    wait_for 'xdg_toplevel@[0-9]+\.set_title\("Vardelo v1\.4"\)' "$log" || fail "no toplevel titled Vardelo v1.4"
    grep -qE 'xdg_toplevel@[0-9]+\.set_app_id\("pl\.tolvenk\.Vardelo"\)' "$log" ||
        fail "the toplevel does not carry the launcher's id"
    wait_for 'xdg_surface@[0-9]+\.ack_configure' "$log" || fail "the toplevel was never configured"
    wait_for 'wl_surface@[0-9]+\.attach\(wl_buffer@' "$log" || fail "no buffer was attached: nothing drawn"
}
