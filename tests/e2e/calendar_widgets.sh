#!/usr/bin/env bash
# The page's appointment and to-do widgets read the device's calendar again
# when they are tapped: an appointment and a to-do item added with velk pim
# show up in the default skin's widgets after a tap on each, and once the
# calendar is emptied again a tap on each brings back their empty look.
. "$(dirname "$0")/lib.sh"

# The widgets of default00.txt (left top width height).
appointments=(2 206 127 56)
todos=(133 206 105 56)

keep_files "$(pim_store)"
on_failure put_back

# Page 1, which the default skin draws.
hand_page "$(home_folder)\\page01.vpg"
front_window "$home_title"

tap_widgets() {
    velk tap $((appointments[0] + 20)) $((appointments[1] + 20)) || fail "could not tap the appointment widget"
    velk tap $((todos[0] + 20)) $((todos[1] + 20)) || fail "could not tap the to-do widget"
}
# Whether an area (x y w h) of the screen now differs from IMAGE's, or is alike.
area_differs() { ! screen_area_is "${@:2}" "$1" "$2" "$3"; }
area_alike() { screen_area_is "${@:2}" "$1" "$2" "$3"; }

velk pim clear >/dev/null || fail "could not empty the calendar"
tap_widgets
wait_screen_steady "$E2E_TMP/empty.png"

# 23:00 today: the widget hides only lines of hours already past.
velk pim add "Widget check" "$(date +%F)" 23:00 30 --location Hall >/dev/null || fail "could not add an appointment"
velk pim add --todo "Widget to-do" --priority high >/dev/null || fail "could not add a to-do item"
tap_widgets
wait_for 30 "the appointment widget to show the new appointment" \
    area_differs "$E2E_TMP/empty.png" "${appointments[@]}"
wait_for 30 "the to-do widget to show the new item" area_differs "$E2E_TMP/empty.png" "${todos[@]}"

velk pim clear >/dev/null || fail "could not empty the calendar"
tap_widgets
wait_for 30 "the appointment widget to be empty again" area_alike "$E2E_TMP/empty.png" "${appointments[@]}"
wait_for 30 "the to-do widget to be empty again" area_alike "$E2E_TMP/empty.png" "${todos[@]}"

put_back
