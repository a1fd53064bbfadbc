#!/usr/bin/env bash
# The device shell opens documents and folders with the programs that the
# registry defaults bind to them, and the stand-ins show what they were given:
# a text document in Notes, an HTML page in Browser, a folder in Files. Each
# closes with a tap on its Close button.
. "$(dirname "$0")/lib.sh"

docs='\Nand Disk\My Documents'
keep_files "$docs\\e2e-note.txt" "$docs\\e2e-page.htm"
put_back_closes Notes Browser Files
on_failure put_back
printf 'A note for the test.\nSecond line: \xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82\n' >"$(device_file "$docs\\e2e-note.txt")"
printf '<html><body>e2e page</body></html>\n' >"$(device_file "$docs\\e2e-page.htm")"

velk cosh "$docs\\e2e-note.txt" || fail "the device shell could not open a .txt document"
wait_window Notes 30
text=$(window_children Notes | awk -F'\t' '$2 == "Edit" { print $3 }')
expect_eq "the note as Notes shows it" 'A note for the test.\nSecond line: Привет\n' "$text"
tap_child Notes Button Close
wait_window_gone Notes 30

velk cosh "$docs\\e2e-page.htm" || fail "the device shell could not open a .htm document"
wait_window Browser 30
text=$(window_children Browser | awk -F'\t' '$2 == "Edit" { print $3 }')
expect_eq "the page as Browser shows it" '<html><body>e2e page</body></html>\n' "$text"
tap_child Browser Button Close
wait_window_gone Browser 30

velk cosh "$docs" || fail "the device shell could not open a folder"
wait_window Files 30
tap_child Files Button Close
wait_window_gone Files 30

put_back
