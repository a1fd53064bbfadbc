# shellcheck shell=bash
# The device's screen: the X display it runs on (the user's, or an Xvfb of
# velk's own, recorded in .velk), and the screen's X window on it. Functions
# print what they find; the commands keep the display in device_display.

desktop_title="Default - Wine desktop"

display_usable() { DISPLAY=$1 xdotool getdisplaygeometry >/dev/null 2>&1; }

pid_is_xvfb() { [ -n "${1:-}" ] && [ -r "/proc/$1/cmdline" ] && tr '\0' ' ' <"/proc/$1/cmdline" | grep -q '^Xvfb '; }

# The display the device runs on (from .velk), if still usable. One whose
# X server of velk's own has gone is forgotten.
recorded_display() {
    [ -f "$display_file" ] || return 1
    local d
    d=$(cat "$display_file")
    if [ -f "$xvfb_file" ] && ! pid_is_xvfb "$(cat "$xvfb_file")"; then
        rm -f "$display_file" "$xvfb_file"
        return 1
    fi
    display_usable "$d" || return 1
    echo "$d"
}

# start_xvfb DISPLAY-FILE PID-FILE: an X server of velk's own; its display
# (":N") goes into DISPLAY-FILE, its process id into PID-FILE.
start_xvfb() {
    local out=$1 pid_file=$2 fd_file=$1.fd pid
    rm -f "$fd_file"
    # -displayfd: Xvfb picks a free display number itself and writes it to fd 3.
    setsid Xvfb -displayfd 3 -screen 0 480x640x24 -nolisten tcp -noreset \
        3>"$fd_file" >"$out.log" 2>&1 </dev/null &
    pid=$!
    local i
    for i in $(seq 100); do
        if [ -s "$fd_file" ] && display_usable ":$(head -n1 "$fd_file")"; then
            echo "$pid" >"$pid_file"
            echo ":$(head -n1 "$fd_file")" >"$out"
            rm -f "$fd_file"
            return 0
        fi
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.2
    done
    kill "$pid" 2>/dev/null
    fail "could not start the X server Xvfb (see $out.log)" "is the xvfb package installed?"
}

# stop_xvfb DISPLAY-FILE PID-FILE: ends an X server that start_xvfb started.
stop_xvfb() {
    if [ -f "$2" ]; then
        local pid
        pid=$(cat "$2")
        if pid_is_xvfb "$pid"; then
            kill "$pid" 2>/dev/null
            local i
            for i in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        fi
    fi
    rm -f "$1" "$2"
}

# usable_display_in FILE: the display that FILE names, if usable.
usable_display_in() {
    [ -f "$1" ] || return 1
    local d
    d=$(cat "$1")
    display_usable "$d" && echo "$d"
}

# A screen for the device, printed: the recorded one, else the user's display
# (not for the test device), else an Xvfb of its own.
ensure_display() {
    recorded_display && return 0
    rm -f "$display_file" "$xvfb_file"
    if [ "$name" = device ] && [ -n "${DISPLAY:-}" ] && display_usable "$DISPLAY"; then
        echo "$DISPLAY" >"$display_file"
        echo "$DISPLAY"
        return 0
    fi
    start_xvfb "$display_file" "$xvfb_file"
    cat "$display_file"
}

stop_display() {
    stop_xvfb "$display_file" "$xvfb_file"
    stop_xvfb "$tests_display_file" "$tests_xvfb_file"
}

# screen_window DISPLAY: the X window of the device's screen there (the Wine
# desktop of this prefix), or nothing.
screen_window() {
    [ -n "${1:-}" ] || return 1
    local w pid attempt
    # A search can come back empty while other windows of the display are
    # being made or destroyed (xdotool stops at the first one that vanishes
    # under it): look a few times before saying there is none.
    for attempt in 1 2 3 4 5; do
        for w in $(DISPLAY=$1 xdotool search --name "^$desktop_title\$" 2>/dev/null); do
            pid=$(DISPLAY=$1 xdotool getwindowpid "$w" 2>/dev/null) || continue
            if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$prefix"; then
                echo "$w"
                return 0
            fi
        done
        [ "$attempt" -lt 5 ] && sleep 0.2
    done
    return 1
}

# how_to_look DISPLAY: where the device that runs there is seen.
how_to_look() {
    if [ -f "$xvfb_file" ]; then
        say "the device runs on its own X display $1 (no screen here); look at it with"
        printf '      ./velk shot screen.png   (or: DISPLAY=%s import -silent -window root screen.png)\n' "$1" >&2
    else
        say "the device runs in a window on $1"
    fi
}
