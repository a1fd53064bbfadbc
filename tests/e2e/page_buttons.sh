#!/usr/bin/env bash
# The page buttons switch pages: the tab "2" of the default skin shows page 2
# (the paper skin, its page-2 sheet paper02.bmp, with its tab 2 highlighted
# and the others plain), and the paper skin's tab "1" brings page 1 back with
# the default skin's tab 1 highlighted again. The tab of the current page is
# copied from the skin's highlighted picture, which lies 240 pixels to the
# right in the bitmap; the other tabs show the page's own picture.
. "$(dirname "$0")/lib.sh"

folder=$(home_folder)
default=$(device_file "$(default_bitmap)")
paper=$(device_file '\Nand Disk\My Documents\skins\paper02.bmp')
paper_any=$(device_file '\Nand Disk\My Documents\skins\paper00.bmp')
pages=$(device_file "$folder")

# Page buttons 1 to 5 (left top width height) of default00.txt and paper00.txt.
default_tabs=("1 36 46 20" "49 36 46 20" "97 36 46 20" "145 36 46 20" "193 36 46 20")
paper_tabs=("4 2 46 22" "50 2 46 22" "96 2 46 22" "142 2 46 22" "188 2 46 22")

# How many pixels of a tab (x y w h) in IMAGE differ from the skin bitmap's
# picture of it: plain (at the tab's place) or highlighted (240 pixels to the right).
tab_diff() {
    local image=$1 bitmap=$2 look=$3 x y w h
    read -r x y w h <<<"$4"
    local from=$x
    [ "$look" = highlighted ] && from=$((x + 240))
    area_diff "$image" "$x" "$y" "$bitmap" "$from" "$y" "$w" "$h"
}
# Succeeds when IMAGE shows tab CURRENT (1-5) highlighted and every other tab plain.
tabs_show() {
    local image=$1 bitmap=$2 current=$3 n=1 tab look
    shift 3
    for tab in "$@"; do
        look=plain
        [ "$n" = "$current" ] && look=highlighted
        [ "$(tab_diff "$image" "$bitmap" "$look" "$tab")" = 0 ] || return 1
        n=$((n + 1))
    done
}
screen_tabs_show() { velk shot "$E2E_TMP/now.png" && tabs_show "$E2E_TMP/now.png" "$@"; }
middle() {
    local x y w h
    read -r x y w h <<<"$1"
    echo "$((x + w / 2)) $((y + h / 2))"
}

# The pictures differ, so that the checks below tell a highlighted tab from a
# plain one. (A paper sheet NN draws its own tab NN raised in both pictures.)
for n in 0 1; do
    [ "$(tab_diff "$default" "$default" highlighted "${default_tabs[n]}")" -gt 0 ] ||
        fail "the default skin's tab $((n + 1)) looks the same highlighted and plain"
done
[ "$(tab_diff "$paper" "$paper" highlighted "${paper_tabs[0]}")" -gt 0 ] ||
    fail "paper02.bmp's tab 1 looks the same highlighted and plain"
[ "$(tab_diff "$paper" "$paper_any" plain "${paper_tabs[1]}")" -gt 0 ] ||
    fail "paper02.bmp's tab 2 looks like paper00.bmp's"

wait_window "$home_title" 60
front_window "$home_title"
keep_pages
on_failure put_back

wait_for 60 "page 1 of the default skin" screen_tabs_show "$default" 1 "${default_tabs[@]}"
wait_screen_steady "$E2E_TMP/page1.png"
tabs_show "$E2E_TMP/page1.png" "$default" 1 "${default_tabs[@]}" || fail "page 1 does not show its tab 1 highlighted"

# shellcheck disable=SC2046
velk tap $(middle "${default_tabs[1]}") || fail "could not tap the page-2 button"
wait_for 30 "page 2 of the paper skin (paper02.bmp), its tab 2 highlighted" \
    screen_tabs_show "$paper" 2 "${paper_tabs[@]}"
wait_screen_steady "$E2E_TMP/page2.png"
[ "$(area_diff "$E2E_TMP/page1.png" 0 0 "$E2E_TMP/page2.png" 0 0 240 294)" -gt 10000 ] ||
    fail "page 2 looks much like page 1"
expect_eq "home screen windows on page 2" 1 "$(window_count "$home_title")"

# shellcheck disable=SC2046
velk tap $(middle "${paper_tabs[0]}") || fail "could not tap the page-1 button of page 2"
wait_for 30 "page 1 with its tab 1 highlighted" screen_tabs_show "$default" 1 "${default_tabs[@]}"
wait_screen_steady "$E2E_TMP/back.png"
# The highlighted tab by its pixels, as at the start; and the whole page as then.
read -r x y w h <<<"${default_tabs[0]}"
expect_eq "pixels of tab 1 changed since the start" 0 "$(area_diff "$E2E_TMP/page1.png" "$x" "$y" "$E2E_TMP/back.png" "$x" "$y" "$w" "$h")"
expect_eq "pixels of page 1 changed since the start" 0 "$(area_diff "$E2E_TMP/page1.png" 0 0 "$E2E_TMP/back.png" 0 0 240 294)"

# Switching pages saves only what changed: nothing here.
for f in "$E2E_TMP/pages"/page*.vpg; do
    cmp -s "$f" "$pages/$(basename "$f")" || fail "$(basename "$f") changed, though no link did"
done
expect_eq "page files" "$(cd "$E2E_TMP/pages" && echo page*.vpg)" "$(cd "$pages" && echo page*.vpg)"
put_back
