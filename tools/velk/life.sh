# shellcheck shell=bash
# The device's life: booting it (the device shell, then the home screen),
# stopping it, and whether it runs; the commands run, boot, reset, stop and
# status. What changes the device's life runs under the device's lock
# (with_device_lock).

boot_timeout=${VELK_BOOT_TIMEOUT:-90}

home_screen_installed() { [ -f "$prefix/drive_c/Nand Disk/Program Files/VelkMenu/velkmenu.exe" ]; }

# Whether the device's start-up program (Startup\00) is the home screen.
boots_home_screen() {
    local file
    file=$(run_in_device reg query 'HKLM\SOFTWARE\Casio\COShell\Startup\00' /v File 2>/dev/null)
    [[ ${file,,} == *velkmenu.exe* ]]
}

# Starts the device shell on the device's screen (device_display) and waits for
# the home screen (or, when another program starts at boot, for the device shell).
boot_device() {
    [ -f "$prefix/drive_c/windows/coshell.exe" ] ||
        fail "the device shell coshell.exe is not installed" "run ./velk run (or ./velk test) to build and install it"
    prepare_device_locale
    check_device_codepage
    check_device_links
    echo "---- boot $(date '+%F %T')" >>"$log"
    (cd "$prefix/drive_c" && exec setsid env WINEPREFIX="$prefix" DISPLAY="$device_display" \
        wine 'C:\windows\coshell.exe') >>"$log" 2>&1 </dev/null &
    disown
    local i
    for i in $(seq $((boot_timeout * 2))); do
        screen_window "$device_display" >/dev/null && break
        sleep 0.5
    done
    screen_window "$device_display" >/dev/null || fail "the device's screen did not appear within ${boot_timeout} s (see $log)" \
        "run ./velk reset; if it repeats, ./velk stop and ./velk run"
    if ! home_screen_installed; then
        say "the device runs, but the home screen (velkmenu.exe) is not built yet"
        return 0
    fi
    if ! boots_home_screen; then
        # shellpick may have made the device maker's menu the start-up program.
        for i in $(seq $((boot_timeout * 2))); do
            devwin shell && return 0
            sleep 0.5
        done
        fail "the device shell did not start within ${boot_timeout} s (see $log)" "run ./velk reset"
    fi
    shell_protocol
    devwin wait "$shell_main_window_title" "$boot_timeout" ||
        fail "the home screen (\"$shell_main_window_title\") did not appear within ${boot_timeout} s (see $log)" \
            "run ./velk reset; ./velk windows lists what the device shows"
}

device_running() {
    local display
    display=$(recorded_display) && screen_window "$display" >/dev/null
}

# fail_not_running [WHY]: the failure of a command that needs the running device.
fail_not_running() {
    fail "the ${name//-/ } is not running${1:+ ($1)}" \
        "start it with ./velk $([ "$name" = test-device ] && echo '--test-device boot' || echo run)"
}

# The display of the running device, printed; a device that does not run
# stops velk, saying how to start it.
require_running() {
    local display
    [ -d "$prefix" ] || fail "there is no ${name//-/ } yet" "start it with ./velk run$([ "$name" = test-device ] && echo ' (or ./velk test)')"
    display=$(recorded_display) || fail_not_running
    screen_window "$display" >/dev/null || fail_not_running "no screen window"
    echo "$display"
}

# ---------------------------------------------------------------- the commands

cmd_run() {
    [ $# -eq 0 ] || fail "usage: ./velk run"
    ensure_packages
    build_all
    build_host
    with_device_lock run_device
}

# (Under the device's lock.) The device set up anew with the new build and booted.
run_device() {
    stop_programs
    device_display=$(ensure_display) || exit 1
    ensure_device
    install_into_device
    install_demo_calendar
    boot_device
    how_to_look "$device_display"
    say "booted; ./velk stop ends it"
}

cmd_boot() {
    [ $# -eq 0 ] || fail "usage: ./velk boot"
    [ -f "$stamp" ] || fail "there is no ${name//-/ } yet" "make it with ./velk run (or ./velk test)"
    with_device_lock boot_unless_running
}

# (Under the device's lock.) Programs may already run on the device (tests do):
# nothing is stopped. A second coshell.exe has the running one start its
# start-up programs again.
boot_unless_running() {
    device_display=$(ensure_display) || exit 1
    if screen_window "$device_display" >/dev/null && devwin shell &&
        { ! home_screen_installed || { shell_protocol && devwin wait "$shell_main_window_title" 0; }; }; then
        return 0
    fi
    boot_device
}

cmd_reset() {
    [ $# -eq 0 ] || fail "usage: ./velk reset"
    [ -f "$stamp" ] || fail "there is no ${name//-/ } yet" "make it with ./velk run (or ./velk test)"
    with_device_lock reboot_device
}

# (Under the device's lock.)
reboot_device() {
    stop_programs
    device_display=$(ensure_display) || exit 1
    boot_device
}

cmd_stop() {
    local keep=
    case ${1:-} in
    "") ;;
    --keep-display) keep=1 ;;
    *) fail "usage: ./velk stop [--keep-display]" ;;
    esac
    with_device_lock stop_device "$keep"
}

# stop_device [KEEP-DISPLAY] (under the device's lock): the device's programs
# end, and its X servers unless KEEP-DISPLAY is given.
stop_device() {
    stop_programs
    [ -n "${1:-}" ] || stop_display
}

cmd_status() {
    local display
    if [ ! -f "$stamp" ]; then
        echo "no ${name//-/ } (./velk run makes one)"
    elif display=$(recorded_display) && screen_window "$display" >/dev/null; then
        echo "the ${name//-/ } runs on display $display"
    else
        echo "the ${name//-/ } is stopped"
    fi
}
