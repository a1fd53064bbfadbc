#!/usr/bin/env bash
# Each entry of the options menu is hit where it is drawn, the ones below its
# separators too: the first entry after each separator is tapped at the place
# the shot shows its text and does what it says. "Выполнить..." opens the run
# dialog, "Показ Start Menu файлы..." lists the start menu folder in the
# home screen's list window, "О программе (0601)" opens the help page in the
# browser. The menu's rows are 17 pixels, its separators 9, inside a 3-pixel
# border; the picture check makes sure that the text really lies on the row
# that is tapped.
. "$(dirname "$0")/lib.sh"

run_title="Open..."
browser_title="Browser"

put_back_closes "$run_title" "$browser_title"
on_failure put_back

# The middle of entry INDEX (counted from 0, separators not counted) with
# SEPARATORS separators above it.
entry_y() { echo $((menu_top + 3 + 17 * $1 + 9 * $2 + 8)); }

# The row at Y holds text: dark pixels (not the grey of a separator's line)
# in the menu's text column.
row_has_text() {
    shot "$E2E_TMP/menu.png"
    convert "$E2E_TMP/menu.png" -crop 120x9+40+$(($1 - 4)) +repage "$E2E_TMP/row.png"
    local light
    light=$(convert "$E2E_TMP/row.png" -colorspace Gray -threshold 40% -format '%[fx:int(mean * 1000)]' info:)
    [ "$light" -lt 980 ]
}

# The list window's place shows what it showed before the test.
list_closed() {
    shot "$E2E_TMP/after.png"
    [ "$(area_diff "$E2E_TMP/before.png" 2 174 "$E2E_TMP/after.png" 2 174 236 90)" = 0 ]
}
list_shows() { _devwin items "$home_title" | tr -d '\r' | cut -f5 | grep -qxF "$1"; }

wait_window "$home_title" 60
front_window "$home_title"
wait_for 30 "no menu open" no_menus
shot "$E2E_TMP/before.png"

# After the first separator.
open_options_menu
y=$(entry_y 3 1)
row_has_text "$y" || fail "no text drawn on the row of \"Выполнить...\" at $y"
velk tap 100 "$y"
wait_window "$run_title" 30
close_window "$run_title"
wait_window_gone "$run_title" 30

# After the second separator.
open_options_menu
y=$(entry_y 7 2)
row_has_text "$y" || fail "no text drawn on the row of \"Показ Start Menu файлы...\" at $y"
velk tap 100 "$y"
wait_for 30 "the start menu folder listed" list_shows "Tools"
wait_for 30 "the menu to close" no_menus
# Its close box puts the list window away again.
tap_child "$home_title" Button 5
wait_for 30 "the list window to close" list_closed

# After the third separator, its second entry.
open_options_menu
y=$(entry_y 11 3)
row_has_text "$y" || fail "no text drawn on the row of \"О программе (0601)\" at $y"
velk tap 100 "$y"
wait_window "$browser_title" 30
close_window "$browser_title"
wait_window_gone "$browser_title" 30
expect_eq "home screen windows" 1 "$(window_count "$home_title")"
put_back
