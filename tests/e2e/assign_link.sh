#!/usr/bin/env bash
# Holding a link opens the items menu; "Связать файлы..." opens the link
# dialog ("Assign Item") showing the link's file and label; its "..." button
# opens the device's file picker in the folder of the link's target; the file
# chosen there becomes the link's target and, without its extension, its
# label. The link shows it at once; the page file gets it when the page is
# left (a page button saves it), and page 1 shows it again when it comes back.
. "$(dirname "$0")/lib.sh"

folder=$(home_folder)
page01=$(device_file "$folder\\page01.vpg")
chosen='\Nand Disk\My Documents\Readme.txt'

# The link held: the third Link item of default00.txt ("Часы", \Program Disk\clock.exe),
# so record k = 2 of page01.vpg: kind at 308 + 302 k, then target (240 bytes), label (60).
tile="121 58 58 56"
k=2
record=$((308 + 302 * k))
# The sixth link ("Справка") already shows Readme.txt: its icon is the one to expect.
readme_tile="61 116 58 56"
# Each link's icon: 32 x 32 at the skin's icon offset 13, 6; its label below it.
icon_area() {
    local x y w h
    read -r x y w h <<<"$1"
    echo "$((x + 13)) $((y + 6)) 32 32"
}
label_area() {
    local x y w h
    read -r x y w h <<<"$1"
    echo "$x $((y + 38)) $w $((h - 38))"
}
# How many pixels differ between area A of shot 1 and area B of shot 2 (both "x y w h").
areas_diff() {
    local ax ay bx by w h
    read -r ax ay w h <<<"$2"
    read -r bx by _ _ <<<"$4"
    area_diff "$1" "$ax" "$ay" "$3" "$bx" "$by" "$w" "$h"
}
child_text() { window_children "$1" | awk -F'\t' -v c="$2" '$2 == c { print $3; exit }'; }
record_target_is() { [ "$(file_text "$page01" $((record + 2)) 240)" = "$1" ]; }

wait_home_page1 "$E2E_TMP/before.png"
keep_pages
put_back_closes "Choose file" "Assign Item"
on_failure put_back

expect_eq "open menus at the start" 0 "$(menu_count)"
expect_eq "kind of the link's record" 1 "$(file_word "$page01" $record)"
expect_eq "target of the link's record" '\Program Disk\clock.exe' "$(file_text "$page01" $((record + 2)) 240)"

# Hold the link until the items menu shows; its first entry is "Связать файлы...".
read -r x y w h <<<"$tile"
hold_until $((x + w / 2)) $((y + h / 2)) "the items menu" menus_open 1
expect_eq "open menus after the hold" 1 "$(menu_count)"
velk key Down || fail "could not move to the menu's first entry"
velk key Return || fail "could not choose the menu entry"
wait_window "Assign Item" 30
expect_eq "file name shown by the link dialog" clock.exe "$(child_text "Assign Item" Static)"
expect_eq "label shown by the link dialog" Часы "$(child_text "Assign Item" Edit)"

tap_child "Assign Item" Button ...
wait_window "Choose file" 30
expect_eq "the picker's folder (the folder of the link's target)" '\Program Disk' "$(child_text "Choose file" ComboBox)"
tap_child "Choose file" Edit ""
type_text "$chosen"
velk key Return || fail "could not press Return in the picker"
wait_window_gone "Choose file" 30
expect_eq "file name shown after choosing" Readme.txt "$(child_text "Assign Item" Static)"
expect_eq "label offered after choosing" Readme "$(child_text "Assign Item" Edit)"

# Return in the label field ends the dialog with OK.
tap_child "Assign Item" Edit Readme
velk key Return || fail "could not press Return in the link dialog"
wait_window_gone "Assign Item" 30

# The tile shows Readme.txt's icon (as the "Справка" tile does) and a new label.
wait_screen_change "$E2E_TMP/before.png" 30
wait_screen_steady "$E2E_TMP/assigned.png"
expect_eq "pixels of the new icon that differ from Readme.txt's" 0 \
    "$(areas_diff "$E2E_TMP/assigned.png" "$(icon_area "$tile")" "$E2E_TMP/assigned.png" "$(icon_area "$readme_tile")")"
[ "$(areas_diff "$E2E_TMP/before.png" "$(icon_area "$tile")" "$E2E_TMP/assigned.png" "$(icon_area "$tile")")" -gt 100 ] ||
    fail "the link still shows the clock's icon"
[ "$(areas_diff "$E2E_TMP/before.png" "$(label_area "$tile")" "$E2E_TMP/assigned.png" "$(label_area "$tile")")" -gt 20 ] ||
    fail "the link still shows its old label"
cmp -s "$E2E_TMP/pages/page01.vpg" "$page01" || fail "page01.vpg was written before the page was left"

# A page button leaves the page and saves it first.
velk tap 72 46 || fail "could not tap the page-2 button"
wait_for 30 "page01.vpg to hold the new target" record_target_is "$chosen"
expect_eq "kind of the link's record" 1 "$(file_word "$page01" $record)"
expect_eq "label of the link's record" Readme "$(file_text "$page01" $((record + 242)) 60)"
# Only that record changed (cmp counts bytes from 1).
changed=$(cmp -l "$E2E_TMP/pages/page01.vpg" "$page01" | awk -v first=$((record + 1)) -v last=$((record + 302)) \
    '$1 < first || $1 > last { n++ } END { print n + 0 }')
expect_eq "bytes changed outside the link's record" 0 "$changed"
expect_eq "size of page01.vpg" "$(stat -c %s "$E2E_TMP/pages/page01.vpg")" "$(stat -c %s "$page01")"

# Page 2 (paper skin, its tab 2 highlighted), then back with its tab 1: the
# link is read from the file again.
paper=$(device_file '\Nand Disk\My Documents\skins\paper02.bmp')
wait_for 30 "page 2" screen_area_is 50 2 46 22 "$paper" 290 2
velk tap 27 13 || fail "could not tap the page-1 button of page 2"
wait_for 30 "page 1 again" page1_shown
wait_screen_steady "$E2E_TMP/back.png"
expect_eq "pixels of page 1 that changed since the assignment" 0 \
    "$(area_diff "$E2E_TMP/assigned.png" 0 0 "$E2E_TMP/back.png" 0 0 240 294)"

put_back
wait_page_shown "$E2E_TMP/before.png" 30
