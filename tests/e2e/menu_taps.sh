#!/usr/bin/env bash
# A tap on "Утилиты" in the options menu opens its sub-menu and chooses
# nothing, although the sub-menu opens over the entry that was tapped: a
# second tap then chooses "Статус системы..." in the sub-menu, and the page
# information dialog of its first entry never shows. A stylus that goes down
# on "Утилиты" and slides into the sub-menu chooses the entry it is lifted on.
# The entries are found from their places: "Утилиты" is the third entry of
# the options menu (the middle of its 17-pixel row lies 46 pixels below the
# menu's top edge), "Статус системы..." the fifth of the six rows of the
# sub-menu.
. "$(dirname "$0")/lib.sh"

page_info="Инфо о странице"
status="Статус системы"
utilities_from_top=46

put_back_closes "$page_info" "$status"
on_failure put_back

wait_window "$home_title" 60
expect_eq "page information dialogs at the start" 0 "$(window_count "$page_info")"
expect_eq "status viewers at the start" 0 "$(window_count "$status")"

open_options_menu
utilities_x=$((menu_left + 60))
utilities_y=$((menu_top + utilities_from_top))
options_rect=$(menu_rects | head -n1)
velk tap "$utilities_x" "$utilities_y" || fail "could not tap \"Утилиты\""
wait_menus 2
read -r sub_left sub_top sub_right sub_bottom < <(menu_rects | grep -vxF "$options_rect" | head -n1)
[ -n "$sub_bottom" ] || fail "the sub-menu \"Утилиты\" did not open"
row=$(((sub_bottom - sub_top - 6) / 6))
status_x=$(((sub_left + sub_right) / 2))
status_y=$((sub_top + 3 + 4 * row + row / 2))
expect_eq "open menus after the tap on \"Утилиты\"" 2 "$(menu_count)"
velk tap "$status_x" "$status_y" || fail "could not tap \"Статус системы...\""
wait_window "$status" 60
expect_eq "page information dialogs after the taps" 0 "$(window_count "$page_info")"
close_window "$status"

# Down on "Утилиты", slid into the sub-menu and lifted on its fifth entry.
open_options_menu
velk drag "$utilities_x" "$utilities_y" "$status_x" "$status_y" || fail "could not slide into the sub-menu"
wait_window "$status" 60
expect_eq "page information dialogs after the slide" 0 "$(window_count "$page_info")"
close_window "$status"
wait_for 30 "no menu open" no_menus
put_back
