#!/usr/bin/env bash
# The shipped skins show their widgets' texts whole: with the demo calendar on
# the device, no text pixel lies in the last column of a text widget, where a
# text cut at the widget's edge ends. Checked on the screen: the default
# skin's to-do lines (page 1: the demo's to-do items are its longest lines)
# and the paper skin's right-aligned date (page 2).
. "$(dirname "$0")/lib.sh"

folder=$(home_folder)
keep_files "$(pim_store)"
on_failure put_back

wait_window "$home_title" 60
front_window "$home_title"

# Prints "left top right bottom" of the first item of this type in a skin
# description (a device path), and its text colour as "R,G,B".
widget_rect() { tr -d '\r' <"$(device_file "$1")" | awk -F, -v t="$2" '$1 == t { print $4 + 0, $5 + 0, $6 + 0, $7 + 0; exit }'; }
text_colour() { tr -d '\r' <"$(device_file "$1")" | awk -F, 'NR == 1 { print $1 + 0 "," $2 + 0 "," $3 + 0 }'; }

# Prints how many pixels of the area X Y W H of FILE are near the colour R,G,B.
pixels_near() {
    convert "$1" -crop "$4x$5+$2+$3" +repage -depth 8 txt:- |
        awk -F'[()]' -v rgb="$6" 'BEGIN { split(rgb, want, ",") }
            NR > 1 { split($2, c, ","); d = 0
                     for (i = 1; i <= 3; i++) d += (c[i] - want[i]) ^ 2
                     if (d < 60 ^ 2) n++ }
            END { print n + 0 }'
}
# Succeeds once the screen's area X Y W H has more than 20 pixels near R,G,B.
text_shown() {
    "$VELK" shot "$E2E_TMP/now.png" >/dev/null 2>&1 && [ "$(pixels_near "$E2E_TMP/now.png" "$@")" -gt 20 ]
}
area_differs() { ! screen_area_is "${@:2}" "$1" "$2" "$3"; }

# Checks the shown widget (left top right bottom, text colour) in a steady screen shot.
expect_whole() {
    local what=$1 left=$2 top=$3 right=$4 bottom=$5 colour=$6
    wait_screen_steady "$E2E_TMP/screen.png"
    local drawn
    drawn=$(pixels_near "$E2E_TMP/screen.png" "$left" "$top" $((right - left)) $((bottom - top)) "$colour")
    [ "$drawn" -gt 20 ] || fail "$what: hardly any text drawn ($drawn pixels)"
    expect_eq "$what: text pixels in the widget's last column" 0 \
        "$(pixels_near "$E2E_TMP/screen.png" $((right - 1)) "$top" 1 $((bottom - top)) "$colour")"
}

# Page 1, the default skin: the to-do widget read again (a tap) with the demo
# calendar, after showing the empty calendar.
default=$folder\\default00.txt
read -r left top right bottom < <(widget_rect "$default" 32)
[ -n "${bottom:-}" ] || fail "$default has no to-do widget"
hand_page "$folder\\page01.vpg"
velk pim clear >/dev/null || fail "could not empty the calendar"
velk tap $((left + 20)) $((top + 20))
wait_screen_steady "$E2E_TMP/empty.png"
velk pim import "$E2E_ROOT/device/demo-calendar.ics" >/dev/null || fail "could not import the demo calendar"
velk tap $((left + 20)) $((top + 20))
wait_for 30 "the demo's to-do items" area_differs "$E2E_TMP/empty.png" "$left" "$top" $((right - left)) $((bottom - top))
expect_whole "the default skin's to-do lines" "$left" "$top" "$right" "$bottom" "$(text_colour "$default")"

# Page 2, the paper skin: its date, right-aligned at the widget's edge.
paper='\Nand Disk\My Documents\skins\paper00.txt'
read -r left top right bottom < <(widget_rect "$paper" 31)
[ -n "${bottom:-}" ] || fail "$paper has no date widget"
colour=$(text_colour "$paper")
hand_page "$folder\\page02.vpg"
wait_for 60 "the paper skin's date" text_shown "$left" "$top" $((right - left)) $((bottom - top)) "$colour"
expect_whole "the paper skin's date" "$left" "$top" "$right" "$bottom" "$colour"

put_back
