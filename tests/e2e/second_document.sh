#!/usr/bin/env bash
# A viewer that already runs takes the next document the device shell hands it:
# with Notes showing Readme.txt (a tap on "Справка"), a tap on "Список
# покупок" shows Shopping.txt in the same Notes window, which comes to the
# front again. Notes is closed at the end and the page shows as before.
. "$(dirname "$0")/lib.sh"

folder=$(home_folder)
readme=$(device_file '\Nand Disk\My Documents\Readme.txt')
shopping=$(device_file '\Nand Disk\My Documents\Shopping.txt')

# The first line of a document as Notes shows it (without the UTF-8
# byte-order mark).
first_line() { head -n1 "$1" | sed $'1s/^\xef\xbb\xbf//' | tr -d '\r'; }
# Succeeds when Notes' editor starts with the text given.
notes_shows() {
    local text
    text=$(window_children Notes | awk -F'\t' '$2 == "Edit" { print $3 }')
    [[ $text == "$1"* ]]
}

wait_home_page1 "$E2E_TMP/page.png"
[ "$(window_count Notes)" = 0 ] || fail "a Notes window is open before the test"
put_back_closes Notes
on_failure put_back

velk tap 90 144 || fail "could not tap the link \"Справка\""
wait_window Notes 30
wait_for 30 "Notes showing Readme.txt" notes_shows "$(first_line "$readme")"
wait_screen_steady "$E2E_TMP/readme.png"

front_window "$home_title"
wait_page_shown "$E2E_TMP/page.png" 30
velk tap 60 188 || fail "could not tap the link \"Список покупок\""
wait_for 30 "Notes showing Shopping.txt" notes_shows "$(first_line "$shopping")"
expect_eq "Notes windows after the second document" 1 "$(window_count Notes)"
# In front again: its caption and name where the page was.
wait_for 30 "Notes in front of the page" screen_area_is 0 0 240 50 "$E2E_TMP/readme.png" 0 0

close_window Notes
put_back
wait_page_shown "$E2E_TMP/page.png" 30
