#!/usr/bin/env bash
# A tap on the first task-bar icon opens the start menu and task list with its
# lower left corner at the bottom left of the work area. Its sub-folder's
# shortcut starts a program of the demo "Tools" folder; a running program is
# listed as a task (one 20-pixel entry more), comes to the front when its entry
# is touched further right and closes when touched at its left end; Close All
# ends the programs and leaves the home screen, whose popups then go on
# opening and closing, though they now end above the place of the entry that
# was chosen. Its entries are found from its place and size: counted from its
# lower edge come "Cancel", "Close All", a separator, the home screen and then
# the tasks.
. "$(dirname "$0")/lib.sh"

cancel_from_bottom=8
close_all_from_bottom=30
last_task_from_bottom=76


# Brings the home screen to the front and taps the icon; sets top and bottom
# to the popup's edges.
open_popup() {
    front_window "$home_title"
    wait_for 30 "no popup open" no_menus
    tap_start_icon
    wait_menus 1
    local left right
    read -r left top right bottom < <(menu_rects | head -n1)
    expect_eq "the popup's lower left corner" "0 294" "$left $bottom"
    [ "$right" -gt 50 ] || fail "the popup is only $right pixels wide"
}

# The window with this title lies above the home screen (the window list is
# in z-order, the topmost first).
above_home_screen() {
    window_list | awk -F'\t' -v t="$1" -v home="$home_title" '$6 == t || $6 == home { print $6; exit }' | grep -qxF "$1"
}

tools_window() {
    local title
    for title in "Clock" "Control Panel" "Files" "Статус системы"; do
        if [ "$(window_count "$title")" != 0 ]; then
            printf '%s\n' "$title"
            return 0
        fi
    done
    return 1
}

wait_window "$home_title" 60

# One tap opens one popup; "Cancel" closes it and changes nothing.
open_popup
expect_eq "popups open after one tap" 1 "$(menu_count)"
plain_height=$((bottom - top))
velk tap 60 $((bottom - cancel_from_bottom))
wait_for 30 "the popup to close after Cancel" no_menus
expect_eq "home screen windows" 1 "$(window_count "$home_title")"

# The top entry is the Tools sub-folder; the first shortcut of its sub-menu
# starts its program.
tools_window >/dev/null && fail "a program of the Tools folder runs before the test"
open_popup
velk tap 60 $((top + 13))
wait_menus 2
read -r sub_left sub_top _ < <(menu_rects | awk '$1 > 0' | head -n1)
[ -n "$sub_top" ] || fail "the Tools sub-menu did not open beside the popup"
velk tap $((sub_left + 40)) $((sub_top + 11))
wait_for 30 "a program of the Tools folder" tools_window
started=$(tools_window)
close_window "$started"

# A running program is a task of the next popup.
velk cosh '\Program Disk\calendar.exe'
wait_window "Calendar" 30
open_popup
expect_eq "popup height with one task" $((plain_height + 20)) $((bottom - top))
velk tap 120 $((bottom - last_task_from_bottom))
wait_for 30 "the Calendar in front of the home screen" above_home_screen "Calendar"
expect_eq "Calendar windows after switching to it" 1 "$(window_count "Calendar")"

open_popup
velk tap 6 $((bottom - last_task_from_bottom))
wait_window_gone "Calendar" 30

# Close All ends the programs, not the home screen.
velk cosh '\Program Disk\calendar.exe'
velk cosh '\Program Disk\notes.exe'
wait_window "Calendar" 30
wait_window "Notes" 30
open_popup
expect_eq "popup height with two tasks" $((plain_height + 40)) $((bottom - top))
velk tap 60 $((bottom - close_all_from_bottom))
wait_window_gone "Calendar" 30
wait_window_gone "Notes" 30
expect_eq "home screen windows after Close All" 1 "$(window_count "$home_title")"
front_window "$home_title"

# The popups after it, two tasks shorter than the one "Close All" was chosen in.
for round in 1 2 3; do
    open_popup
    expect_eq "popup height after Close All (round $round)" "$plain_height" $((bottom - top))
    velk tap 60 $((bottom - cancel_from_bottom))
    wait_for 30 "the popup to close after Cancel (round $round)" no_menus
done
expect_eq "home screen windows at the end" 1 "$(window_count "$home_title")"
