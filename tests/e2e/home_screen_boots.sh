#!/usr/bin/env bash
# A booted device shows the home screen: one window with its title ($home_title),
# placed on the device's screen.
. "$(dirname "$0")/lib.sh"
wait_window "$home_title" 60
expect_eq "home screen windows" 1 "$(window_count "$home_title")"
read -r left top right bottom < <(window_rect "$home_title")
[ "$left" -ge 0 ] && [ "$top" -ge 0 ] && [ "$right" -le 240 ] && [ "$bottom" -le 320 ] &&
    [ "$right" -gt "$left" ] && [ "$bottom" -gt "$top" ] ||
    fail "the home screen's window ($left $top $right $bottom) is not on the 240 x 320 screen"
