# shellcheck shell=bash
# The device's calendar, filled and read from the host: the host's calendar
# tool (build.sh: pim_tool) on the device's store file, and pimday.exe, the
# home screen's reader, on the device; the command pim.

demo_calendar=$root/device/demo-calendar.ics

# The device's PIM store (\Windows\pimstore.dat) on the host.
pim_store() { echo "$prefix/drive_c/windows/pimstore.dat"; }

# A new device gets the demo calendar, so that its widgets are not empty on
# the first run; a device that has a store, even an empty one, keeps it.
install_demo_calendar() {
    [ -e "$(pim_store)" ] && return 0
    "$pim_tool" demo "$(pim_store)" "$demo_calendar" >>"$log" 2>&1 ||
        say "the demo calendar could not be put into the device (see $log)"
}

# One day as the home screen's reader sees it: pimday.exe runs on the device
# (with its screen when it runs; it opens no window) and asks the reader.
pim_day() {
    [[ $1 =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}$ ]] || fail "not a day: $1" "give the day as YYYY-MM-DD"
    [ -f "$prefix/drive_c/windows/pimday.exe" ] ||
        fail "pimday.exe is not installed in the device" "run ./velk run (or ./velk test): it builds and installs it"
    device_display=$(recorded_display)
    run_in_device 'C:\windows\pimday.exe' "$1"
}

cmd_pim() {
    local what=${1:-}
    [ $# -gt 0 ] && shift
    case $what in
    import)
        [ $# -eq 1 ] || fail "usage: ./velk pim import FILE.ics"
        [ -f "$1" ] || fail "no such file: $1"
        ;;
    list) [ $# -le 1 ] || fail "usage: ./velk pim list [YYYY-MM-DD]" ;;
    add) [ $# -ge 1 ] || fail "usage: ./velk pim add \"SUBJECT\" YYYY-MM-DD HH:MM MINUTES ... | add --todo \"SUBJECT\" ..." \
        "./velk help shows every form" ;;
    clear) [ $# -le 1 ] || fail "usage: ./velk pim clear [appointments|todos]" ;;
    repair) [ $# -eq 0 ] || fail "usage: ./velk pim repair" ;;
    demo) [ $# -eq 0 ] || fail "usage: ./velk pim demo" ;;
    *) fail "usage: ./velk pim import|list|add|clear|repair|demo ..." "./velk help describes them" ;;
    esac
    [ -f "$stamp" ] || fail "there is no ${name//-/ } yet" \
        "make it with ./velk run$([ "$name" = test-device ] && echo ' (or ./velk test)')"
    if [ "$what" = list ] && [ $# -eq 1 ]; then
        pim_day "$1"
        return
    fi
    build_host >>"$log"
    case $what in
    demo) "$pim_tool" demo "$(pim_store)" "$demo_calendar" ;;
    *) "$pim_tool" "$what" "$(pim_store)" "$@" ;;
    esac
}
