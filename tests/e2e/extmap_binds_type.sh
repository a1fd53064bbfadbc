#!/usr/bin/env bash
# The file-type binder started from the home screen's options menu: the first
# "..." takes the extension of a file picked in the file picker (a type the
# device does not know), the second the program (Notes), "Принять" writes the
# two keys at once, and the caption's OK asks "Make changes permanent?"
# (answered No) and ends it. The device shell then opens a file of that type
# with Notes, which shows it. The keys and the file are removed afterwards.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/utility_lib.sh"

dialog="Связи файлов"
picker="Open"
ext=e2eq
doc="\\Nand Disk\\My Documents\\e2e-bound.$ext"
program='\Program Disk\notes.exe'
text='Opened by its type.'

reg_keep_absent "HKCR\\.$ext"
reg_keep_absent "HKCR\\${ext}data"
expect_eq "open Notes windows at the start" 0 "$(window_count Notes)"
[ ! -e "$(device_file "$doc")" ] || fail "$doc exists before the test"
keep_files "$doc"
put_back_closes "Velk Menu" "$picker" "$dialog" Notes
on_failure put_back
printf '%s\n' "$text" >"$(device_file "$doc")" || fail "could not write $doc"

# The dialog's labels: the extension (the second static text) and the program (the fourth).
label() { nth_child "$dialog" Static "$1" | cut -f2; }
bound() { [ "$(reg_get "HKCR\\.$ext" "")" = "${ext}data" ]; }

open_utility 2 "$dialog"
expect_eq "extension label at the start" "" "$(label 2)"
expect_eq "program label at the start" "" "$(label 4)"

IFS=$'\t' read -r choose_extension _ < <(nth_child "$dialog" Button 1)
tap_rect "$choose_extension"
wait_window "$picker" 30
pick_path "$picker" "$doc"
expect_eq "extension label" "$ext" "$(label 2)"

IFS=$'\t' read -r choose_program _ < <(nth_child "$dialog" Button 2)
tap_rect "$choose_program"
wait_window "$picker" 30
pick_path "$picker" "$program"
expect_eq "program label" notes.exe "$(label 4)"

tap_child "$dialog" Button "Принять"
wait_for 30 "HKCR\\.$ext to name ${ext}data" bound
expect_eq "the open command of ${ext}data" "\"$program\" %1" "$(reg_get "HKCR\\${ext}data\\shell\\open\\command" "")"

tap_caption_ok "$dialog"
wait_window "Velk Menu" 30
window_children "Velk Menu" | grep -q $'\tMake changes permanent?$' || fail "the question is not \"Make changes permanent?\""
tap_child "Velk Menu" Button "&No"
wait_window_gone "$dialog" 30
bound || fail "the binding has gone after answering No"

velk cosh "$doc" || fail "the device shell could not open $doc"
wait_window Notes 30
expect_eq "the file as Notes shows it" "$text\\n" "$(window_children Notes | awk -F'\t' '$2 == "Edit" { print $3 }')"
tap_child Notes Button Close
wait_window_gone Notes 30

# The keys go again with the file.
put_back
