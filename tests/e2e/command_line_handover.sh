#!/usr/bin/env bash
# The device shell hands a page file to the running home screen instead of
# starting a second one: velk cosh of velkmenu.exe with page07.vpg makes the
# running home screen load that page (a page visited first is created empty:
# the default skin without links), and page01.vpg handed back shows page 1's
# links again, exactly as before. A page path too long for the home screen's
# buffer is refused whole, never cut.
. "$(dirname "$0")/lib.sh"

folder=$(home_folder)
page01="$folder\\page01.vpg"
page07="$folder\\page07.vpg"
skin=$(device_file "$(default_bitmap)")
page07_host=$(device_file "$page07")

# The default skin's link tiles (the Link items of default00.txt).
links=(
    "1 58 58 56" "61 58 58 56" "121 58 58 56" "181 58 58 56"
    "1 116 58 56" "61 116 58 56" "121 116 58 56" "181 116 58 56"
    "1 174 118 28" "121 174 118 28"
)
tabs="0 36 240 20"   # the row of page buttons
dock="0 266 200 28"  # the shared links

# How many pixels of the W x H area at X Y differ between a screen shot and the skin bitmap.
from_skin() {
    local x y w h
    read -r x y w h <<<"$2"
    area_diff "$1" "$x" "$y" "$skin" "$x" "$y" "$w" "$h"
}
# How many pixels of the area differ between two screen shots.
between() {
    local x y w h
    read -r x y w h <<<"$3"
    area_diff "$1" "$x" "$y" "$2" "$x" "$y" "$w" "$h"
}

wait_home_page1 "$E2E_TMP/page01.png"
keep_pages
on_failure put_back
# page07.vpg must be new to this page set; a left-over one comes back at the end.
rm -f "$page07_host"

# Page 1 of the demo set, with a link on every tile.
for area in "${links[@]}"; do
    [ "$(from_skin "$E2E_TMP/page01.png" "$area")" -gt 0 ] || fail "page 1 shows no link at $area at the start"
done

hand_page "$page07"
wait_file "$page07" 30
expect_eq "size of the page file created by the visit" 0 "$(stat -c %s "$page07_host")"
wait_screen_change "$E2E_TMP/page01.png" 30
wait_screen_steady "$E2E_TMP/page07.png"
expect_eq "home screen windows after the hand-over" 1 "$(window_count "$home_title")"
for area in "${links[@]}"; do
    expect_eq "pixels of the empty page's tile $area that are not the bare skin" 0 "$(from_skin "$E2E_TMP/page07.png" "$area")"
done
# The shared links stay (same page set), and the page number is not recomputed
# from a handed command line: tab 1 stays highlighted.
expect_eq "changed pixels of the shared links" 0 "$(between "$E2E_TMP/page01.png" "$E2E_TMP/page07.png" "$dock")"
expect_eq "changed pixels of the page tabs" 0 "$(between "$E2E_TMP/page01.png" "$E2E_TMP/page07.png" "$tabs")"

hand_page "$page01"
wait_page_shown "$E2E_TMP/page01.png" 30
expect_eq "home screen windows after page 1 came back" 1 "$(window_count "$home_title")"
# Nothing changed on the visited page, so nothing was written to it.
expect_eq "size of page07.vpg after leaving it" 0 "$(stat -c %s "$page07_host")"

# A page path longer than the home screen's 119 characters is refused whole:
# the device shell reports the failure, the home screen creates no file of a
# cut name and keeps showing page 1.
long="$folder\\$(printf 'x%.0s' $(seq 92)).vpg"
expect_eq "length of the long page path" 130 "${#long}"
if velk cosh "$(home_screen)" "$long" 2>>"$E2E_TMP/cosh.log"; then
    fail "the device shell reported a 130-character page path as handed over"
fi
expect_eq "files named after the long path" "" "$(cd "$(device_file "$folder")" && ls -d xxxx* 2>/dev/null)"
wait_page_shown "$E2E_TMP/page01.png" 30
expect_eq "home screen windows after the refused path" 1 "$(window_count "$home_title")"

put_back
[ ! -e "$page07_host" ] || [ -e "$E2E_TMP/pages/page07.vpg" ] || fail "page07.vpg was not removed"
