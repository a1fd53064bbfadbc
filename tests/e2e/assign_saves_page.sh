#!/usr/bin/env bash
# assign started through the device shell with the home screen's page 1 (as
# the options menu starts it) shows the page's links; a program added from the
# Nand list and "Сохр." append that program's record to page01.vpg, ending
# the file right after it; Escape closes the dialog and the home screen is
# told to reload. The page files are put back afterwards.
. "$(dirname "$0")/lib.sh"

folder=$(home_folder)
page="$folder\\page01.vpg"
file=$(device_file "$page")
[ -f "$file" ] || fail "the test device has no $page"

keep_pages
put_back_closes "$home_caption" "Связи"
on_failure put_back

# assign keeps the page's links (records of kind other than 0) in file order and
# drops the empty records.
records=$(( ($(stat -c %s "$file") - 308) / 302 ))
links_before=0
for ((k = 0; k < records && k < 30; k++)); do
    [ "$(file_word "$file" $((308 + 302 * k)))" != 0 ] && links_before=$((links_before + 1))
done
# The hint that comes after the dialog, closed with its close box, changes nothing.
open_assign "$page"
rect=$(window_rect "Связи")
expect_eq "dialog placement" "-2 0 242 300" "$rect"

# The program list (the sorted list box at the top): its first row.
read -r l t _ _ < <(window_children "Связи" | awk -F'\t' '$2 == "ListBox" { print $1; exit }')
[ -n "${l:-}" ] || fail "the program list was not found"
velk tap $((l + 10)) $((t + 5)) || fail "could not tap the program list"
tap_child "Связи" Button "Доб."
tap_child "Связи" Button "Сохр."

expected_size=$((308 + 302 * (links_before + 1)))
saved_size() { [ "$(stat -c %s "$file")" -eq "$expected_size" ]; }
deadline=$((SECONDS + 30))
until saved_size; do
    [ "$SECONDS" -ge "$deadline" ] &&
        fail "page01.vpg has $(stat -c %s "$file") bytes, not $expected_size ($links_before links and the new one)"
    sleep 0.5
done
record=$((308 + 302 * links_before))
expect_eq "kind of the new link" 1 "$(file_word "$file" "$record")"
target=$(file_text "$file" $((record + 2)) 240)
label=$(file_text "$file" $((record + 242)) 60)
case $target in
'\nand disk\program files\'*.exe) ;;
*) fail "the new link's target is not a Nand program: \"$target\"" ;;
esac
name=${target##*\\}
expect_eq "label of the new link" "${name%.*}" "$label"
note "page01.vpg got the link \"$label\" -> $target"

velk key Escape || fail "could not press Escape"
wait_window_gone "Связи"

put_back
