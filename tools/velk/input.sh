# shellcheck shell=bash
# The stylus, the keys and screen shots of a running device (xdotool and
# ImageMagick on the device's display): the commands tap, hold, drag, press,
# release, move, key and shot. Each starts with
#     device_display=$(require_running) || exit 1
#     window=$(require_window) || exit 1

check_point() {
    number_in "$1" 0 239 && number_in "$2" 0 319 ||
        fail "not a point on the screen: $1 $2" "X is 0..239 and Y is 0..319"
}

# The screen window of the running device on device_display, printed.
require_window() { screen_window "$device_display" || fail_not_running "no screen window"; }

x() { DISPLAY=$device_display xdotool "$@"; }

# move_to WINDOW X Y: the device's coordinates are those of its screen window
# on the X display.
move_to() { x mousemove --window "$1" "$2" "$3"; }

# stylus_down WINDOW X Y: moved there, then down.
stylus_down() { move_to "$1" "$2" "$3" && sleep 0.05 && x mousedown 1; }

cmd_tap() {
    [ $# -eq 2 ] || fail "usage: ./velk tap X Y"
    check_point "$1" "$2"
    local window
    device_display=$(require_running) || exit 1
    window=$(require_window) || exit 1
    stylus_down "$window" "$1" "$2" && sleep 0.08 && x mouseup 1 ||
        fail "xdotool could not tap the screen"
}

cmd_hold() {
    [ $# -eq 2 ] || [ $# -eq 3 ] || fail "usage: ./velk hold X Y [MS]"
    check_point "$1" "$2"
    local ms=${3:-1000} window
    number_in "$ms" 1 600000 || fail "not a time in milliseconds: $ms" "give 1..600000"
    device_display=$(require_running) || exit 1
    window=$(require_window) || exit 1
    stylus_down "$window" "$1" "$2" || fail "xdotool could not press the screen"
    sleep "$(printf '%d.%03d' $((ms / 1000)) $((ms % 1000)))"
    x mouseup 1 || fail "xdotool could not lift the stylus"
}

cmd_press() {
    [ $# -eq 2 ] || fail "usage: ./velk press X Y"
    check_point "$1" "$2"
    local window
    device_display=$(require_running) || exit 1
    window=$(require_window) || exit 1
    stylus_down "$window" "$1" "$2" || fail "xdotool could not press the screen"
}

cmd_release() {
    [ $# -eq 0 ] || [ $# -eq 2 ] || fail "usage: ./velk release [X Y]"
    [ $# -eq 0 ] || check_point "$1" "$2"
    local window
    device_display=$(require_running) || exit 1
    window=$(require_window) || exit 1
    if [ $# -eq 2 ]; then move_to "$window" "$1" "$2" && sleep 0.03 || fail "xdotool could not move the stylus"; fi
    x mouseup 1 || fail "xdotool could not lift the stylus"
}

cmd_move() {
    [ $# -eq 2 ] || fail "usage: ./velk move X Y"
    check_point "$1" "$2"
    local window
    device_display=$(require_running) || exit 1
    window=$(require_window) || exit 1
    move_to "$window" "$1" "$2" || fail "xdotool could not move the stylus"
}

cmd_drag() {
    [ $# -eq 4 ] || fail "usage: ./velk drag X1 Y1 X2 Y2"
    check_point "$1" "$2"
    check_point "$3" "$4"
    local window
    device_display=$(require_running) || exit 1
    window=$(require_window) || exit 1
    stylus_down "$window" "$1" "$2" || fail "xdotool could not press the screen"
    local steps=10 i
    for i in $(seq $steps); do
        move_to "$window" $(($1 + ($3 - $1) * i / steps)) $(($2 + ($4 - $2) * i / steps))
        sleep 0.03
    done
    x mouseup 1 || fail "xdotool could not lift the stylus"
}

cmd_key() {
    [ $# -eq 1 ] || fail "usage: ./velk key KEY" "KEY is an xdotool key name: Return, Escape, Down, ctrl+c ..."
    local window
    device_display=$(require_running) || exit 1
    window=$(require_window) || exit 1
    # Wine takes keys only while the pointer is over its screen; a new X server
    # has it at its centre, outside the device's 240 x 320.
    local px py wx wy ww wh
    eval "$(x getmouselocation --shell 2>/dev/null | sed -n 's/^X=/px=/p; s/^Y=/py=/p')"
    eval "$(x getwindowgeometry --shell "$window" 2>/dev/null | sed -n 's/^X=/wx=/p; s/^Y=/wy=/p; s/^WIDTH=/ww=/p; s/^HEIGHT=/wh=/p')"
    if [ -n "${px:-}" ] && [ -n "${wx:-}" ] &&
        { [ "$px" -lt "$wx" ] || [ "$py" -lt "$wy" ] || [ "$px" -ge $((wx + ww)) ] || [ "$py" -ge $((wy + wh)) ]; }; then
        move_to "$window" 120 147
    fi
    x windowfocus "$window" 2>/dev/null
    x key "$1" || fail "xdotool did not know the key \"$1\"" "use xdotool key names: Return, Escape, Down, ctrl+c ..."
}

# The home screen draws the outlines of its hot spots itself ("show hot
# spots", a command that turns them on and off).
toggle_hotspots() { devwin command "$boot_window" 40033; }

cmd_shot() {
    local hotspots=0
    if [ "${1:-}" = --hotspots ]; then
        hotspots=1
        shift
    fi
    [ $# -eq 1 ] || fail "usage: ./velk shot [--hotspots] FILE.png"
    case $1 in *.png | *.PNG) ;; *) fail "the screen shot's file name must end in .png: $1" ;; esac
    local window
    device_display=$(require_running) || exit 1
    window=$(require_window) || exit 1
    if [ $hotspots = 1 ]; then
        toggle_hotspots ||
            fail "the home screen does not run, so there are no hot spots to show" "start it with ./velk reset"
    fi
    # One XGetImage of the screen window reads every window on it as the X
    # server holds it. (xwd's multi-visual capture does not: Wine gives each
    # process its own colormap, and xwd reads a program's later windows that
    # lie inside its first one, its menus and second dialogs, through that
    # first window, whose hidden parts come back black.)
    local status=0
    DISPLAY=$device_display import -silent -window "$window" "png:$1.velk-tmp" 2>>"$log" || status=1
    [ $hotspots = 1 ] && toggle_hotspots
    if [ $status != 0 ] || [ ! -s "$1.velk-tmp" ]; then
        rm -f "$1.velk-tmp"
        if [ -d "$(dirname -- "$1")" ] && [ -w "$(dirname -- "$1")" ]; then
            fail "could not read the device's screen (ImageMagick's import, see $log)" "is the imagemagick package installed?"
        fi
        fail "could not write $1" "check the folder exists and is writable"
    fi
    mv -f "$1.velk-tmp" "$1" || {
        rm -f "$1.velk-tmp"
        fail "could not write $1" "check the folder exists and is writable"
    }
}
