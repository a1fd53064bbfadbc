#!/usr/bin/env bash
# At start-up the home screen opens every file of its autostart folder through
# the device shell: a text document placed there opens in Notes, showing its
# text, when the home screen starts again. A sub-folder is neither opened (that
# would show Files) nor entered (its page would show in Browser). The user has
# tapped the screen before, but the stylus is up when the home screen starts:
# it must not ask to initialise the page files (that question is for a stylus
# held down at start-up).
. "$(dirname "$0")/lib.sh"

folder=$(home_folder)
autostart="$folder\\autostart"
document="$autostart\\e2e-autostart.txt"
nested="$autostart\\e2e-folder\\e2e-nested.htm"
prompt=$home_caption  # the caption of the question whether to initialise the page files

wait_home_page1 "$E2E_TMP/before.png"
[ -z "$(ls -A "$(device_file "$autostart")")" ] || fail "the autostart folder is not empty at the start"
for title in Notes Files Browser; do
    expect_eq "$title windows at the start" 0 "$(window_count "$title")"
done

keep_files "$document" "$autostart\\e2e-folder"
put_back_closes Notes Files Browser
on_failure put_back
# The initialise question, if it came: Cancel, which deletes nothing.
cancel_prompt() { [ "$(window_count "$prompt")" = 0 ] || velk key Escape; }
on_failure cancel_prompt

printf 'Started with the home screen.\r\nSecond line.\r\n' >"$(device_file "$document")"
mkdir -p "$(device_file "$autostart\\e2e-folder")"
printf '<html><body>Inside a sub-folder: never opened.</body></html>\r\n' >"$(device_file "$nested")"

# A tap on the tab of the page shown (it shows page 1 again), then the home
# screen ends when its window closes; the device shell does not start it again.
velk tap 24 46 || fail "could not tap the tab of page 1"
wait_page_shown "$E2E_TMP/before.png" 30
close_window "$home_title"
expect_eq "home screen windows after closing it" 0 "$(window_count "$home_title")"

launch_home_screen
started_or_asked() { [ "$(window_count Notes)" != 0 ] || [ "$(window_count "$prompt")" != 0 ]; }
wait_for 60 "Notes with the autostart document" started_or_asked
[ "$(window_count "$prompt")" = 0 ] ||
    fail "the home screen asked to initialise the page files although the stylus was up at its start"
wait_window Notes 60
wait_window "$home_title" 60
text=$(window_children Notes | awk -F'\t' '$2 == "Edit" { print $3 }')
expect_eq "the autostart document as Notes shows it" 'Started with the home screen.\nSecond line.\n' "$text"
expect_eq "home screen windows after the start" 1 "$(window_count "$home_title")"

tap_child Notes Button Close
wait_window_gone Notes 30
front_window "$home_title"
# The new home screen shows page 1 exactly as the old one did.
wait_page_shown "$E2E_TMP/before.png" 60
# By now anything else the start-up had opened would show.
for title in Files Browser; do
    expect_eq "$title windows (the sub-folder opened or entered)" 0 "$(window_count "$title")"
done
expect_eq "Notes windows" 0 "$(window_count Notes)"
put_back
