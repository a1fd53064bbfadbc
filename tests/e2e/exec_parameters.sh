#!/usr/bin/env bash
# velk exec hands a program one argument as its whole parameter text, as the
# device shell does: the home screen started with the path of a page in a
# folder whose name holds blanks shows that page.
. "$(dirname "$0")/lib.sh"

folder=$(home_folder)
pages='\Nand Disk\My Documents\velk exec pages'
pages_host=$(device_file "$pages")
skin=$(device_file "$(default_bitmap)")

wait_window "$home_title" 60
front_window "$home_title"
[ ! -e "$pages_host" ] || fail "$pages is there before the test"
keep_pages
keep_files "$pages"
on_failure put_back

# Page 1 is shown: the default skin with tab 1 highlighted, and links on its
# first and last tiles (not the bare skin there).
page1_shown() {
    local now=$E2E_TMP/page1.png
    "$VELK" shot "$now" >/dev/null 2>&1 || return 1
    [ "$(area_diff "$now" 1 36 "$skin" 241 36 46 20)" = 0 ] || return 1
    local tile x y w h
    for tile in "1 58 58 56" "121 174 118 28"; do
        read -r x y w h <<<"$tile"
        [ "$(area_diff "$now" "$x" "$y" "$skin" "$x" "$y" "$w" "$h")" != 0 ] || return 1
    done
}
wait_for 60 "page 1 of the default skin" page1_shown
# The same page set (shared links and page 1) in the folder with blanks.
mkdir "$pages_host" &&
    cp "$(device_file "$folder\\page00.vpg")" "$(device_file "$folder\\page01.vpg")" "$pages_host/" ||
    fail "could not copy the page set into $pages"

close_window "$home_title"
"$VELK" exec "$(home_screen)" "$pages\\page01.vpg" >"$E2E_TMP/exec.log" 2>&1 </dev/null &
started=$!
wait_window "$home_title" 60
wait_for 60 "page 1 from the folder with blanks" page1_shown
close_window "$home_title"
wait "$started"
expect_eq "exit status of velk exec once the home screen has ended" 0 "$?"

put_back
wait_for 60 "page 1 back in its own folder" page1_shown
