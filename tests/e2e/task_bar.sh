#!/usr/bin/env bash
# The screen's bottom 26 rows are the device's own task bar, right below the
# work area, and nothing of Wine's desktop shows there (no strip of the
# desktop's colour, no Wine task bar with its Start button). Its icons are the
# home screen's two: a tap on the first opens the start menu, a tap on the
# second closes the program in front, and the stylus sliding onto, off or
# merely over an icon does neither. A tap on a program's button brings that
# program to the front.
. "$(dirname "$0")/lib.sh"


# The title of the frontmost visible window of these titles (the window list
# is in z-order, the topmost first).
front_of() {
    window_list | awk -F'\t' -v a="$1" -v b="$2" '$3 == 1 && ($6 == a || $6 == b) { print $6; exit }'
}
in_front() { [ "$(front_of "$1" "$2")" = "$1" ]; }

tap_button() {
    local left top right bottom
    read -r left top right bottom < <(task_button "$1")
    [ -n "${bottom:-}" ] || fail "the task bar has no button for \"$1\""
    velk tap $(((left + right) / 2)) $(((top + bottom) / 2)) || fail "could not tap the button of \"$1\""
}

wait_window "$home_title" 60
front_window "$home_title"
wait_for 30 "no popup open" no_menus

# What lies below the work area: one visible window, the device's bar over the
# whole bottom, and it is the tray window the programs' icons reach (the
# first of its class).
below=$(window_list | awk -F'\t' '$3 == 1 { split($4, r, " "); if (r[4] > 294) print $5 " at " $4 }')
expect_eq "visible windows below the work area" "Shell_TrayWnd at 0 294 240 320" "$below"
expect_eq "the first tray window" "1 0 294 240 320" \
    "$(window_list | awk -F'\t' '$5 == "Shell_TrayWnd" { print $3, $4; exit }')"

# On the screen: the bar's light top edge lies right under the page, along the
# whole width; the home screen's icons are drawn at their places on it.
shot "$E2E_TMP/screen.png"
convert "$E2E_TMP/screen.png" -crop 240x1+0+294 +repage "$E2E_TMP/edge.png"
expect_eq "colours along row 294" 1 "$(colour_count "$E2E_TMP/edge.png")"
expect_eq "row 294 (the bar's top edge)" "255,255,255" "$(pixel "$E2E_TMP/edge.png" 0 0)"
for id in "$start_icon" "$close_icon"; do
    read -r x y < <(tray_icon "$id")
    convert "$E2E_TMP/screen.png" -crop 16x16+$((x - 8))+$((y - 8)) +repage "$E2E_TMP/icon-$id.png"
    [ "$(colour_count "$E2E_TMP/icon-$id.png")" -gt 2 ] || fail "task-bar icon $id is not drawn at $x $y"
done
[ "$(area_diff "$E2E_TMP/icon-$start_icon.png" 0 0 "$E2E_TMP/icon-$close_icon.png" 0 0 16 16)" -gt 20 ] ||
    fail "the two task-bar icons look the same"
# The home screen has its button, drawn at the bar's left end.
read -r left _ right _ < <(task_button "$home_title")
expect_eq "the home screen's button starts at" 2 "${left:-none}"

# A tap on the first icon opens the start menu once; Cancel closes it.
tap_start_icon
wait_menus 1
expect_eq "popups open after one tap" 1 "$(menu_count)"
read -r _ _ _ bottom < <(menu_rects | head -n1)
velk tap 60 $((bottom - 8))
wait_for 30 "the start menu to close after Cancel" no_menus

# A running program gets a button; tapping the buttons switches between it
# and the home screen.
velk cosh '\Program Disk\calendar.exe'
wait_window "Calendar" 30
put_back_closes Calendar
on_failure put_back
wait_for 30 "a task-bar button for the Calendar" task_button "Calendar"
wait_for 30 "the Calendar in front" in_front "Calendar" "$home_title"
tap_button "$home_title"
wait_for 30 "the home screen in front after its button" in_front "$home_title" "Calendar"
tap_button "Calendar"
wait_for 30 "the Calendar in front after its button" in_front "Calendar" "$home_title"

# The stylus sliding onto the first icon, sliding off it and passing over both
# icons taps nothing. The tap on the second icon that follows closes the
# Calendar; the bar reports input in the order it came, so a notification of
# the first icon would have opened the start menu before that.
read -r start_x start_y < <(tray_icon "$start_icon")
read -r close_x close_y < <(tray_icon "$close_icon")
velk drag 170 "$start_y" "$start_x" "$start_y"
velk drag "$start_x" "$start_y" 170 "$start_y"
velk move "$start_x" "$start_y"
velk move "$close_x" "$close_y"
velk move "$start_x" $((start_y - 8))
velk move "$start_x" "$start_y"
velk move 120 150
velk tap "$close_x" "$close_y"
wait_window_gone "Calendar" 30
expect_eq "popups open after the stylus moved over the start icon" 0 "$(menu_count)"
wait_for 30 "the home screen in front" in_front "$home_title" "Calendar"
put_back
