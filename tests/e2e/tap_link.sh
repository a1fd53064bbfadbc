#!/usr/bin/env bash
# A tap on a link of page 1 opens its target through the device shell: a
# program link starts the program, a document link opens the document in the
# program its type is bound to. Each window is closed again, and the home
# screen shows page 1 as before.
. "$(dirname "$0")/lib.sh"

folder=$(home_folder)
readme=$(device_file '\Nand Disk\My Documents\Readme.txt')

wait_home_page1 "$E2E_TMP/before.png"

# The first line of a document as the Notes stand-in shows it (without the
# UTF-8 byte-order mark; lines end in "\n").
first_line() { head -n1 "$1" | sed $'1s/^\xef\xbb\xbf//' | tr -d '\r'; }

# x y (the middle of the tile), the window that opens, the text its editor
# starts with ("" for a program that shows no document).
while IFS='|' read -r x y title starts; do
    [ "$(window_count "$title")" = 0 ] || fail "a \"$title\" window is open before its link is tapped"
    velk tap "$x" "$y" || fail "could not tap $x $y"
    wait_window "$title" 30
    expect_eq "\"$title\" windows after the tap" 1 "$(window_count "$title")"
    if [ -n "$starts" ]; then
        text=$(window_children "$title" | awk -F'\t' '$2 == "Edit" { print $3 }')
        case $text in
        "$starts"*) ;;
        *) fail "\"$title\" does not show the document: it starts with \"${text:0:60}\"" ;;
        esac
    fi
    close_window "$title"
    front_window "$home_title"
    wait_page_shown "$E2E_TMP/before.png" 30
done <<LINKS
150|86|Clock|
90|144|Notes|$(first_line "$readme")\\n
LINKS
expect_eq "home screen windows" 1 "$(window_count "$home_title")"
