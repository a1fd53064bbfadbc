# shellcheck shell=bash
# The device's programs on a running device: started through the device shell
# or directly, the hard icons and the menu button, and its windows; the
# commands cosh, exec, hardicon, button, windows and wait-window.

# A device path ("\Windows\x.exe", "\Nand Disk\...") as Wine names it.
wine_path_of() {
    case $1 in
    [A-Za-z]:\\*) echo "$1" ;;
    \\*) echo "C:$1" ;;
    *) echo "$1" ;;
    esac
}

cmd_cosh() {
    [ $# -ge 1 ] || fail "usage: ./velk cosh TARGET [PARAMS]" "e.g. ./velk cosh '\\Program Disk\\clock.exe'"
    device_display=$(require_running) || exit 1
    [ -f "$prefix/drive_c/windows/cosh.exe" ] || fail "cosh.exe is not installed in the device" "run ./velk run"
    run_in_device 'C:\windows\cosh.exe' "$@"
}

cmd_exec() {
    [ $# -ge 1 ] || fail "usage: ./velk exec PROGRAM [ARGUMENTS]" "e.g. ./velk exec '\\Program Disk\\clock.exe'"
    device_display=$(require_running) || exit 1
    local program
    program=$(wine_path_of "$1")
    shift
    # One argument is the program's whole parameter text, as the device shell
    # hands it (Wine would put quotes round one with blanks, and a program that
    # reads its command line whole, as the home screen does, would take them for
    # part of a path). Several are the arguments of a program that reads a list.
    if [ $# -eq 1 ]; then
        [ -f "$prefix/drive_c/windows/devwin.exe" ] || fail "devwin.exe is not installed in the device" "run ./velk run"
        run_in_device 'C:\windows\devwin.exe' run "$program" "$1"
    else
        run_in_device "$program" "$@"
    fi
}

# press_button hardicon N | menubutton: what the device shell does for a hard
# icon (HardIcon\0N) or the menu button (MainMenu) pressed.
press_button() {
    devwin "$@" || fail "the device shell (coshell.exe) is not running" "boot the device again: ./velk reset"
}

cmd_hardicon() {
    [ $# -eq 1 ] && number_in "$1" 0 7 || fail "usage: ./velk hardicon N" "N is 0..7"
    device_display=$(require_running) || exit 1
    press_button hardicon "$1"
}

cmd_button() {
    [ $# -eq 1 ] && { [ "$1" = menu ] || number_in "$1" 0 7; } ||
        fail "usage: ./velk button N|menu" "N is a hard icon 0..7 (07 the rocket, 06 the tools icon); menu is the menu button"
    device_display=$(require_running) || exit 1
    if [ "$1" = menu ]; then
        press_button menubutton
    else
        press_button hardicon "$1"
    fi
}

cmd_windows() {
    device_display=$(require_running) || exit 1
    devwin list
}

cmd_wait_window() {
    [ $# -eq 1 ] || [ $# -eq 2 ] || fail "usage: ./velk wait-window TITLE [SECONDS]"
    local seconds=${2:-60}
    number_in "$seconds" 0 3600 || fail "not a number of seconds: $seconds"
    device_display=$(require_running) || exit 1
    devwin wait "$1" "$seconds" || fail "no window \"$1\" appeared within $seconds s" "./velk windows lists what the device shows"
}
