#!/usr/bin/env bash
# A press on a hard icon has the device shell start the program that the
# registry maps to it.
. "$(dirname "$0")/lib.sh"

_devwin shell || fail "the device shell (coshell.exe) is not running"
while read -r icon title; do
    _devwin hardicon "$icon" || fail "could not press hard icon $icon"
    wait_window "$title" 30
    close_window "$title"
done <<'ICONS'
0 Calendar
1 Contacts
2 Tasks
3 Notes
4 Inbox
5 Browser
6 Control Panel
ICONS

# Hard icon 07 is the home screen itself: pressing it leaves the one that runs.
_devwin hardicon 7 || fail "could not press hard icon 7"
wait_window "$home_title" 30
expect_eq "home screen windows" 1 "$(window_count "$home_title")"
