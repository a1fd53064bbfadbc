#!/usr/bin/env bash
# ./velk shot saves the device's screen: a 240 x 320 PNG showing something
# (the home screen and the task bar, not one flat colour).
. "$(dirname "$0")/lib.sh"
wait_window "$home_title" 60
velk shot "$E2E_TMP/screen.png" || fail "./velk shot failed"
[ -s "$E2E_TMP/screen.png" ] || fail "./velk shot wrote no file"
expect_eq "PNG signature" "89504e47" "$(head -c 4 "$E2E_TMP/screen.png" | od -An -tx1 | tr -d ' \n')"
expect_eq "screen shot size" 240x320 "$(image_size "$E2E_TMP/screen.png")"
[ "$(colour_count "$E2E_TMP/screen.png")" -gt 2 ] || fail "the screen shot is blank"
# A file name that is not a PNG's is refused, and nothing is written.
if velk shot "$E2E_TMP/screen.jpg" 2>/dev/null; then
    fail "./velk shot accepted a file name without .png"
fi
[ ! -e "$E2E_TMP/screen.jpg" ] || fail "./velk shot wrote a file it refused"

# Menus come out as the screen shows them: the start menu and the items menu
# (a link held down), each a light ground with several lines of dark text, not
# one flat colour.
# Both menus end in their Cancel entry, which closes them and leaves the
# page as it was.
close_menu() {
    local left top right bottom
    read -r left top right bottom < <(menu_rects | head -n1)
    [ -n "${bottom:-}" ] || return 0
    velk tap $((left + 40)) $((bottom - 8))
}
on_failure close_menu

# Checks the shown menu's area of the screen shot FILE: more than two colours,
# some but far from all of its pixels dark, and the dark ones in at least
# LINES bands of rows (the entries' texts).
expect_menu_entries() {
    local what=$1 file=$2 lines=$3 left top right bottom
    read -r left top right bottom < <(menu_rects | head -n1)
    [ -n "${bottom:-}" ] || fail "no $what is open"
    # Inside the menu's frame.
    local x=$((left + 3)) y=$((top + 3)) w=$((right - left - 6)) h=$((bottom - top - 6))
    convert "$file" -crop "${w}x${h}+$x+$y" +repage "png24:$E2E_TMP/menu.png" || fail "could not cut out the $what"
    local colours
    colours=$(colour_count "$E2E_TMP/menu.png")
    [ "$colours" -gt 2 ] || fail "the $what's area of the screen shot has $colours colour(s)"
    local counts dark all bands
    counts=$(dark_grid "$file" "$x" "$y" "$w" "$h" | awk '
        { n = gsub(/#/, "#"); dark += n; all += length($0)
          if (n > 0 && !inside) bands++; inside = n > 0 }
        END { print dark + 0, all + 0, bands + 0 }')
    read -r dark all bands <<<"$counts"
    [ "$all" -gt 0 ] || fail "the $what's area could not be read"
    [ "$dark" -gt 0 ] && [ $((dark * 3)) -lt "$all" ] ||
        fail "the $what's area is not dark text on a light ground: $dark of $all pixels dark"
    [ "$bands" -ge "$lines" ] || fail "the $what shows $bands line(s) of text, expected at least $lines"
}

front_window "$home_title"
wait_for 30 "no menu open" no_menus
tap_start_icon
wait_menus 1
shot "$E2E_TMP/start-menu.png"
# The Tools folder, five shortcuts, the home screen, Close All and Cancel.
expect_menu_entries "start menu" "$E2E_TMP/start-menu.png" 8
close_menu
wait_for 30 "the start menu to close" no_menus

# The items menu of the first link tile.
hold_until 30 85 "the items menu" menus_open 1
shot "$E2E_TMP/items-menu.png"
expect_menu_entries "items menu" "$E2E_TMP/items-menu.png" 5
close_menu
wait_for 30 "the items menu to close" no_menus
