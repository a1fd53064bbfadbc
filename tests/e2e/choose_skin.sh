#!/usr/bin/env bash
# Choosing a skin from the Nand skins folder: the options button opens the
# options menu; "Загрузить обои" -> "из Nand..." opens the file picker in
# \nand disk\my documents\skins showing "Skin (*00.bmp)"; choosing
# night00.bmp stores it in the skin field of page files 01 to 19 (creating
# the missing ones, nothing else changed) and shows page 1 with the night skin.
# Choosing the default skin the same way (it lies beside the home screen)
# brings back its look and its task-bar icons; then the page files are put
# back and page 1 is reloaded, and the screen is exactly as at the start.
. "$(dirname "$0")/lib.sh"

folder=$(home_folder)
pages=$(device_file "$folder")
skins='\nand disk\my documents\skins'
night=$(device_file '\Nand Disk\My Documents\skins\night00.bmp')

# Page buttons 1 and 2 (left top width height) of default00.txt and night00.txt;
# the highlighted picture of a tab lies 240 pixels to the right in the bitmap.
tab_is() {
    local shot=$1 bitmap=$2 look=$3 x=$4 y=$5 w=$6 h=$7
    local from=$x
    [ "$look" = highlighted ] && from=$((x + 240))
    [ "$(area_diff "$shot" "$x" "$y" "$bitmap" "$from" "$y" "$w" "$h")" = 0 ]
}
shown_tab() { velk shot "$E2E_TMP/now.png" && tab_is "$E2E_TMP/now.png" "$@"; }
child_text() { window_children "$1" | awk -F'\t' -v c="$2" '$2 == c { print $3 }'; }
lower() { printf '%s\n' "${1,,}"; }

# Options button (the OptionsButton item of default00.txt and of night00.txt)
# -> "Загрузить обои" -> "из Nand...": the picker "Choose Skin".
open_skin_picker() {
    velk tap "$1" "$2" || fail "could not tap the options button"
    wait_menus 1
    velk key Down || fail "could not move to \"Загрузить обои\""
    velk key Right || fail "could not open \"Загрузить обои\""
    wait_menus 2
    velk key Return || fail "could not choose \"из Nand...\""
    wait_window "Choose Skin" 30
    expect_eq "open menus with the picker" 0 "$(menu_count)"
}
# Types a name or path into the picker's name field and takes it with Return.
choose_in_picker() {
    tap_child "Choose Skin" Edit ""
    type_text "$1"
    velk key Return || fail "could not press Return in the picker"
    wait_window_gone "Choose Skin" 30
}

wait_home_page1 "$E2E_TMP/before.png"
keep_pages
put_back_closes "Choose Skin"
on_failure put_back

expect_eq "open menus at the start" 0 "$(menu_count)"

open_skin_picker 220 280
combos=$(child_text "Choose Skin" ComboBox)
expect_eq "the picker's folder" "$skins" "$(lower "$(sed -n 1p <<<"$combos")")"
expect_eq "the picker's file type" "Skin (*00.bmp)" "$(sed -n 2p <<<"$combos")"
choose_in_picker night00.bmp

# Page 1 with the night skin: its tab 1 highlighted, tab 2 plain.
wait_for 30 "page 1 of the night skin" shown_tab "$night" highlighted 206 40 30 32
wait_screen_steady "$E2E_TMP/night.png"
tab_is "$E2E_TMP/night.png" "$night" plain 206 74 30 32 || fail "the night skin shows tab 2 highlighted"
[ "$(area_diff "$E2E_TMP/before.png" 0 0 "$E2E_TMP/night.png" 0 0 240 294)" -gt 10000 ] ||
    fail "page 1 looks much as before"
expect_eq "home screen windows" 1 "$(window_count "$home_title")"

for n in $(seq -w 1 19); do
    file=$pages/page$n.vpg
    [ -f "$file" ] || fail "page$n.vpg is missing"
    expect_eq "skin of page$n.vpg" "$skins\\night00.bmp" "$(lower "$(file_text "$file" 4 240)")"
    kept=$E2E_TMP/pages/page$n.vpg
    if [ -f "$kept" ]; then
        # Only the skin field (bytes 4 to 243; cmp counts from 1) changed.
        changed=$(cmp -l "$kept" "$file" | awk '$1 < 5 || $1 > 244 { n++ } END { print n + 0 }')
        expect_eq "bytes of page$n.vpg changed outside its skin field" 0 "$changed"
        expect_eq "size of page$n.vpg" "$(stat -c %s "$kept")" "$(stat -c %s "$file")"
    else
        # A page file made for the skin holds the header and the skin path alone.
        expect_eq "size of the new page$n.vpg" 244 "$(stat -c %s "$file")"
        expect_eq "header of the new page$n.vpg" "0 0" "$(file_word "$file" 0) $(file_word "$file" 2)"
    fi
done
cmp -s "$E2E_TMP/pages/page00.vpg" "$pages/page00.vpg" || fail "the shared links' page00.vpg changed"

# The default skin again, chosen in the same way from the night skin's options button.
open_skin_picker 220 280
choose_in_picker "$(default_bitmap)"
wait_for 30 "page 1 of the default skin" page1_shown
expect_eq "skin of page01.vpg" "$(default_bitmap)" "$(file_text "$pages/page01.vpg" 4 240)"

# Put the page set back and reload page 1: the screen, task-bar icons included,
# is as at the start.
put_back
wait_for 60 "the screen as at the start" screen_area_is 0 0 240 320 "$E2E_TMP/before.png" 0 0
