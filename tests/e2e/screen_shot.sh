#!/usr/bin/env bash
# ./velk shot saves the device's screen: a 240 x 320 PNG showing something
# (the home screen and the task bar, not one flat colour).
. "$(dirname "$0")/lib.sh"
wait_window "VelkMenu II" 60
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
