# shellcheck shell=bash
# What every part of velk uses: the device chosen and its files, the
# environment of the device's programs, messages, and the locks.

state=$root/.velk
build=$root/build
# shell_protocol: reads what the home screen speaks to other programs, which
# the build writes from shell/shell_protocol.h (shell_main_window_title, the
# window velk waits for at boot and sends commands to; shell_id_show_hot_spots ...).
shell_protocol() {
    local file=$build/generated/shell_protocol.sh
    [ -f "$file" ] || fail "the build's $file is missing" "build first: ./velk run"
    # shellcheck source=/dev/null
    . "$file"
}

export WINEARCH=win32 WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml="
# Fixed time zone and locale: the device is a Russian pocket computer with
# English system messages; tests must not depend on the host's settings.
export TZ=${VELK_TZ:-Europe/Moscow} LANG=C.UTF-8 LC_ALL=C.UTF-8

say() { printf 'velk: %s\n' "$*" >&2; }
# fail WHAT [WHAT-TO-DO]: the one or two lines of every failure.
fail() {
    say "$1"
    [ $# -gt 1 ] && printf '      %s\n' "$2" >&2
    exit 1
}

number_in() { [[ $1 =~ ^[0-9]+$ ]] && [ "$1" -ge "$2" ] && [ "$1" -le "$3" ]; }

# select_device DEVICE: the device every command addresses (user or device,
# test or test-device) and the files of velk's that belong to it.
select_device() {
    case $1 in
    user | device) name=device ;;
    test | test-device) name=test-device ;;
    *) fail "unknown device \"$1\" (VELK_DEVICE)" "use VELK_DEVICE=test or leave it unset" ;;
    esac
    prefix=$state/$name
    log=$state/$name.log
    display_file=$state/$name.display
    xvfb_file=$state/$name.xvfb
    # The test programs' own screen (./velk test): see cmake/on-device.
    tests_display_file=$state/$name.tests.display
    tests_xvfb_file=$state/$name.tests.xvfb
    lock_file=$state/$name.lock
    stamp=$prefix/.velk-device
}

# Runs a command for the device on the device's display (device_display, which
# the command that needs the screen sets), else on the user's.
in_device() { WINEPREFIX=$prefix DISPLAY=${device_display:-${DISPLAY:-}} "$@"; }

# Runs a wine program of the device from the device's root.
run_in_device() { (cd "$prefix/drive_c" && in_device wine "$@"); }

# The same, its output to the log.
wine_quiet() { run_in_device "$@" >>"$log" 2>&1; }

# winepath_of HOST-FILE: a file of the host (of the device's drive C: too) as the
# device's programs name it.
winepath_of() { (cd "$prefix/drive_c" && in_device winepath -w "$1"); }

# locked FILE SECONDS FUNCTION [ARGUMENTS]: runs a function of velk in a shell
# of its own (with the same device) while the lock on FILE is held, waiting up
# to SECONDS for it (for ever when SECONDS is empty). flock keeps the lock
# itself: the function and everything it starts, among them Wine's server, the
# device's desktop and the X servers that outlive velk, never hold it. The
# function has the parts and the device, not what this shell set besides:
# it takes its values as arguments. The status is the function's, or 75 when
# the lock did not come in time.
locked() {
    local file=$1 seconds=$2
    shift 2
    mkdir -p "$state"
    # shellcheck disable=SC2016
    flock --close --conflict-exit-code 75 ${seconds:+--timeout "$seconds"} "$file" \
        bash -c 'set -uo pipefail; . "$1"; select_device "$2"; shift 2; "$@"' velk \
        "$velk_parts/parts.sh" "$name" "$@"
}

# with_device_lock FUNCTION [ARGUMENTS]: a function that changes the device's
# life (boot, stop, set-up), one at a time.
with_device_lock() {
    local status=0
    locked "$lock_file" 600 "$@" || status=$?
    [ $status -ne 75 ] || fail "another velk has held the ${name//-/ } for 10 minutes" "wait for it, or end it"
    return $status
}
