#!/usr/bin/env bash
# A soak run by hand, not part of ./velk test: the start menu's "Close All"
# ending two programs, then the start menu opened and cancelled, N times
# (default 20) on the booted test device (VELK_DEVICE=test ./velk boot).
# Each "Close All" is chosen with two tasks listed, so the popup after it is
# shorter than the position of the entry chosen; a home screen that kept
# Wine's menu focus there aborted on a corrupted heap within a few rounds. A
# clean run ends with "survived N rounds".
. "$(dirname "$0")/../e2e/lib.sh"

rounds=${1:-20}
open_start_menu() {
    front_window "$home_title"
    wait_for 30 "no popup open (round $round)" no_menus
    tap_start_icon
    wait_menus 1
    read -r _ _ _ bottom < <(menu_rects | head -n1)
}

wait_window "$home_title" 60
for ((round = 1; round <= rounds; round++)); do
    velk cosh '\Program Disk\calendar.exe'
    velk cosh '\Program Disk\notes.exe'
    wait_window "Calendar" 30
    wait_window "Notes" 30
    open_start_menu
    velk tap 60 $((bottom - 30))
    wait_window_gone "Calendar" 30
    wait_window_gone "Notes" 30
    open_start_menu
    velk tap 60 $((bottom - 8))
    wait_for 30 "the start menu to close after Cancel (round $round)" no_menus
done
note "survived $rounds rounds"
