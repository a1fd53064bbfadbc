#!/usr/bin/env bash
# The status viewer started from the home screen's options menu lists, on its
# "Process" tab, the clock that the test has started through the device shell;
# with its row selected, "Остановить" stops it: the clock's window goes, and a
# fresh sample of the list (another tab, then "Process" again) no longer
# holds it. The caption's OK closes the viewer.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/utility_lib.sh"

dialog="Статус системы"
process=clock.exe

expect_eq "open Clock windows at the start" 0 "$(window_count Clock)"
put_back_closes "$dialog" Clock
on_failure put_back

velk cosh '\Program Disk\clock.exe' || fail "the device shell could not start the clock"
wait_window Clock 30

# Rows of the process list: "rect<TAB>index<TAB>selected|-<TAB>name".
rows() { window_items "$dialog" | awk -F'\t' '$2 == "SysListView32" { print $1 "\t" $3 "\t" $4 "\t" $5 }'; }
listed() { rows | awk -F'\t' -v p="$1" '$4 == p' | grep -c .; }
lists() { [ "$(listed "$1")" -gt 0 ]; }
selected_is() { [ "$(rows | awk -F'\t' '$3 == "selected" { print $4 }')" = "$1" ]; }
# Taps a tab where the tab control shows it; fails when it is not on the screen.
tap_tab() {
    local rect left top right bottom
    rect=$(item_rect "$dialog" SysTabControl32 "$1")
    read -r left top right bottom <<<"$rect"
    [ -n "$rect" ] && [ "$left" -ge 0 ] && [ "$right" -le 240 ] || return 1
    velk tap $(((left + right) / 2)) $(((top + bottom) / 2))
}
tab_selected() { window_items "$dialog" | awk -F'\t' -v t="$1" '$2 == "SysTabControl32" && $5 == t && $4 == "selected"' | grep -q .; }
# A fresh snapshot: another tab, then "Process" again; succeeds when the list
# (filled in the same step as the tab is selected) lacks the process.
resampled_without() {
    tap_tab CF && tap_tab Process || return 1
    tab_selected Process && [ -n "$(rows)" ] && ! lists "$1"
}

open_utility 4 "$dialog"
tab_selected Memory || fail "the viewer does not open on its Memory tab"
tap_tab Process || fail "the tab \"Process\" is not on the screen"
wait_for 30 "$process in the process list" lists "$process"
expect_eq "rows of $process" 1 "$(listed "$process")"

# The clock's row, tapped where the list shows it; further down, the last
# row shown is tapped and the selection moved on with the arrow key.
IFS=$'\t' read -r row_rect index _ < <(rows | awk -F'\t' -v p="$process" '$4 == p')
read -r _ _ _ list_bottom < <(nth_child "$dialog" SysListView32 1 | cut -f1)
read -r _ _ _ row_bottom <<<"$row_rect"
if [ "$row_bottom" -le "$list_bottom" ]; then
    tap_rect "$row_rect"
else
    IFS=$'\t' read -r shown_rect shown _ < <(rows | awk -F'\t' -v b="$list_bottom" '{ split($1, r, " "); if (r[4] <= b) last = $0 } END { print last }')
    tap_rect "$shown_rect"
    for ((k = shown; k < index; k++)); do velk key Down || fail "could not move down the process list"; done
fi
wait_for 30 "the row of $process selected" selected_is "$process"

tap_child "$dialog" Button "Остановить"
wait_window_gone Clock 30
wait_for 60 "a process list without $process" resampled_without "$process"
lists coshell.exe || fail "the process list lacks the device shell"

tap_caption_ok "$dialog"
wait_window_gone "$dialog" 30
put_back
