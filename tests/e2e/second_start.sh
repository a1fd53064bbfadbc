#!/usr/bin/env bash
# Starting the home screen while it runs leaves the running one alone: the
# second process ends by itself with exit code 0, and there is still exactly
# one home screen window, the same one as before.
. "$(dirname "$0")/lib.sh"
wait_window "$home_title" 60
before=$(window_list | awk -F'\t' -v t="$home_title" '$6 == t { print $1 }')
expect_eq "home screen windows before" 1 "$(echo "$before" | grep -c .)"

start_home_screen
status=$?
[ "$status" -ne 124 ] || fail "the second home screen did not end within 60 s"
expect_eq "exit code of the second home screen" 0 "$status"

expect_eq "home screen windows after" 1 "$(window_count "$home_title")"
after=$(window_list | awk -F'\t' -v t="$home_title" '$6 == t { print $1 }')
expect_eq "the home screen's window" "$before" "$after"
