# shellcheck shell=bash
# The stylus, the keys and screen shots of a running device (xdotool and
# ImageMagick on the device's display): the commands tap, hold, drag, press,
# release, move, key and shot. Each checks its arguments, then acts on the
# device's screen window (on_screen).

check_point() {
    number_in "$1" 0 239 && number_in "$2" 0 319 ||
        fail "not a point on the screen: $1 $2" "X is 0..239 and Y is 0..319"
}

# on_screen FUNCTION [ARGUMENTS]: FUNCTION WINDOW [ARGUMENTS] with the screen
# window of the running device, whose display becomes device_display (a device
# that does not run stops velk).
on_screen() {
    local window
    device_display=$(require_running) || exit 1
    window=$(screen_window "$device_display") || fail_not_running "no screen window"
    "$1" "$window" "${@:2}"
}

x() { DISPLAY=$device_display xdotool "$@"; }

# move_to WINDOW X Y: the device's coordinates are those of its screen window
# on the X display.
move_to() { x mousemove --window "$1" "$2" "$3"; }

# stylus_down WINDOW X Y: moved there, then down.
stylus_down() { move_to "$1" "$2" "$3" && sleep 0.05 && x mousedown 1; }

lift_stylus() { x mouseup 1 || fail "xdotool could not lift the stylus"; }

# at_point USAGE FUNCTION [X Y]: a command of one point on the screen, X Y
# checked, then FUNCTION WINDOW X Y.
at_point() {
    [ $# -eq 4 ] || fail "usage: ./velk $1"
    check_point "$3" "$4"
    on_screen "$2" "$3" "$4"
}

cmd_tap() { at_point "tap X Y" tap_at "$@"; }

tap_at() {
    stylus_down "$1" "$2" "$3" && sleep 0.08 && x mouseup 1 ||
        fail "xdotool could not tap the screen"
}

cmd_hold() {
    [ $# -eq 2 ] || [ $# -eq 3 ] || fail "usage: ./velk hold X Y [MS]"
    check_point "$1" "$2"
    local ms=${3:-1000}
    number_in "$ms" 1 600000 || fail "not a time in milliseconds: $ms" "give 1..600000"
    on_screen hold_at "$1" "$2" "$ms"
}

# hold_at WINDOW X Y MS
hold_at() {
    press_at "$1" "$2" "$3"
    sleep "$(printf '%d.%03d' $(($4 / 1000)) $(($4 % 1000)))"
    lift_stylus
}

cmd_press() { at_point "press X Y" press_at "$@"; }

press_at() { stylus_down "$1" "$2" "$3" || fail "xdotool could not press the screen"; }

cmd_release() {
    [ $# -eq 0 ] || [ $# -eq 2 ] || fail "usage: ./velk release [X Y]"
    [ $# -eq 0 ] || check_point "$1" "$2"
    on_screen release_at "$@"
}

# release_at WINDOW [X Y]
release_at() {
    if [ $# -eq 3 ]; then move_to "$1" "$2" "$3" && sleep 0.03 || fail "xdotool could not move the stylus"; fi
    lift_stylus
}

cmd_move() { at_point "move X Y" move_stylus "$@"; }

move_stylus() { move_to "$1" "$2" "$3" || fail "xdotool could not move the stylus"; }

cmd_drag() {
    [ $# -eq 4 ] || fail "usage: ./velk drag X1 Y1 X2 Y2"
    check_point "$1" "$2"
    check_point "$3" "$4"
    on_screen drag_on "$@"
}

# drag_on WINDOW X1 Y1 X2 Y2
drag_on() {
    press_at "$1" "$2" "$3"
    local steps=10 i
    for i in $(seq $steps); do
        move_to "$1" $(($2 + ($4 - $2) * i / steps)) $(($3 + ($5 - $3) * i / steps))
        sleep 0.03
    done
    lift_stylus
}

cmd_key() {
    [ $# -eq 1 ] || fail "usage: ./velk key KEY" "KEY is an xdotool key name: Return, Escape, Down, ctrl+c ..."
    on_screen press_key "$1"
}

# press_key WINDOW KEY
press_key() {
    local window=$1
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
    x key "$2" || fail "xdotool did not know the key \"$2\"" "use xdotool key names: Return, Escape, Down, ctrl+c ..."
}

# The home screen draws the outlines of its hot spots itself ("show hot
# spots", a command that turns them on and off).
toggle_hotspots() {
    shell_protocol
    devwin command "$shell_main_window_title" "$shell_id_show_hot_spots"
}

cmd_shot() {
    local hotspots=0
    if [ "${1:-}" = --hotspots ]; then
        hotspots=1
        shift
    fi
    [ $# -eq 1 ] || fail "usage: ./velk shot [--hotspots] FILE.png"
    case $1 in *.png | *.PNG) ;; *) fail "the screen shot's file name must end in .png: $1" ;; esac
    on_screen shoot "$1" "$hotspots"
}

# shoot WINDOW FILE.png HOTSPOTS(0|1)
shoot() {
    local window=$1 hotspots=$3
    shift
    if [ "$hotspots" = 1 ]; then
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
    [ "$hotspots" = 1 ] && toggle_hotspots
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
