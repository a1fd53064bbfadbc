#!/usr/bin/env bash
# A caption's close box shows its cross (drawn from the Marlett font), not a
# letter: the device's fonts folder has what Wine's caption buttons need.
. "$(dirname "$0")/lib.sh"

velk cosh '\Program Disk\calendar.exe' || fail "could not start the calendar"
wait_window Calendar 30
read -r left top right bottom < <(window_rect Calendar)
expect_eq "calendar window" "0 0 240 294" "$left $top $right $bottom"
shot "$E2E_TMP/calendar.png"
close_window Calendar

# The close box is the caption's right-most button: look for a cross there, a
# diagonal of at least five dark pixels in each direction.
grid=$(dark_grid "$E2E_TMP/calendar.png" 212 0 28 22)
crossed=$(awk '{ row[NR] = $0 } END {
        for (y = 1; y <= NR; y++) for (x = 1; x <= length(row[y]); x++) {
            down = up = 1
            for (k = 0; k < 5; k++) {
                if (substr(row[y + k], x + k, 1) != "#") down = 0
                if (substr(row[y + k], x - k, 1) != "#") up = 0
            }
            if (down) d = 1
            if (up) u = 1
        }
        print (d && u) ? "yes" : "no" }' <<<"$grid")
[ "$crossed" = yes ] || fail "the close box shows no cross:
$grid"
front_window "$home_title"
