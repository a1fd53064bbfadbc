#!/usr/bin/env bash
# The button mapper started from the home screen's options menu shows the
# program behind each hard icon; its second row is hard icon 0 (key 00). Its
# "..." opens the file picker in that program's folder; the clock chosen
# there shows in the row, and the caption's OK writes the rows back (after
# "Make changes permanent?", answered No). Hard icon 0 then starts the clock.
# The keys are put back afterwards, and hard icon 0 starts its program again.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/utility_lib.sh"

dialog="Карта кнопок"
picker="File Name"
# Rows 0 to 7 of the dialog: keys 07, 00, 01 ... 06.
keys=(07 00 01 02 03 04 05 06)
icon_key='HKLM\SOFTWARE\Casio\COShell\HardIcon\00'
chosen='\Program Disk\clock.exe'

declare -A before
for k in "${keys[@]}"; do
    reg_keep "HKLM\\SOFTWARE\\Casio\\COShell\\HardIcon\\$k" File
    before[$k]=$(reg_get "HKLM\\SOFTWARE\\Casio\\COShell\\HardIcon\\$k" File)
done
mapped=${before[00]}
expect_eq "hard icon 0 at the start (the device's default)" '\Program Disk\calendar.exe' "$mapped"
expect_eq "open Clock windows at the start" 0 "$(window_count Clock)"
expect_eq "open Calendar windows at the start" 0 "$(window_count Calendar)"
name_field_is() { [ "$(window_children "$picker" | awk -F'\t' '$2 == "Edit" { print $3; exit }')" = "$1" ]; }
put_back_closes "Button Mapper" "$picker" "$dialog" Clock Calendar
on_failure put_back

open_utility 3 "$dialog"
expect_eq "dialog placement" "-2 0 242 300" "$(window_rect "$dialog")"
IFS=$'\t' read -r label_rect label < <(nth_child "$dialog" Static 3)
expect_eq "label of hard icon 0's row" "${mapped##*\\}" "$label"
IFS=$'\t' read -r button_rect _ < <(nth_child "$dialog" Button 2)
expect_eq "the row's \"...\" level with its label" "$(cut -d' ' -f2 <<<"$label_rect")" "$(cut -d' ' -f2 <<<"$button_rect")"

tap_rect "$button_rect"
wait_window "$picker" 30
expect_eq "the picker's folder (that of the mapped program)" "${mapped%\\*}" \
    "$(window_children "$picker" | awk -F'\t' '$2 == "ComboBox" { print $3; exit }')"
row=$(item_rect "$picker" SysListView32 "${chosen##*\\}")
[ -n "$row" ] || fail "the picker does not list ${chosen##*\\}"
tap_rect "$row"
wait_for 30 "the picker's name field to show ${chosen##*\\}" name_field_is "${chosen##*\\}"
tap_child "$picker" Button OK
wait_window_gone "$picker" 30
expect_eq "label after choosing" "${chosen##*\\}" "$(nth_child "$dialog" Static 3 | cut -f2)"
expect_eq "hard icon 0 before the dialog is accepted" "$mapped" "$(reg_get "$icon_key" File)"

tap_caption_ok "$dialog"
wait_window "Button Mapper" 30
window_children "Button Mapper" | grep -q $'\tMake changes permanent?$' || fail "the question is not \"Make changes permanent?\""
tap_child "Button Mapper" Button "&No"
wait_window_gone "$dialog" 30

expect_eq "hard icon 0 after the dialog" "$chosen" "$(reg_get "$icon_key" File)"
for k in "${keys[@]}"; do
    [ "$k" = 00 ] && continue
    expect_eq "hard icon $k (rewritten as it was)" "${before[$k]}" "$(reg_get "HKLM\\SOFTWARE\\Casio\\COShell\\HardIcon\\$k" File)"
done

velk button 0 || fail "could not press hard icon 0"
wait_window Clock 30
tap_child Clock Button Close
wait_window_gone Clock 30

# Put back: hard icon 0 starts what it started before.
put_back
expect_eq "hard icon 0 put back" "$mapped" "$(reg_get "$icon_key" File)"
velk button 0 || fail "could not press hard icon 0"
wait_window Calendar 30
tap_child Calendar Button Close
wait_window_gone Calendar 30
front_window "$home_title"
