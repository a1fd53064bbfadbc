# shellcheck shell=bash
# Helpers for the end-to-end runs of the utilities (buttons, extmap, status,
# shellpick), sourced after lib.sh:   . "$(dirname "$0")/utility_lib.sh"
#
# Starting a utility as a user does:
#   open_utility ENTRY TITLE      the home screen's options button -> "Утилиты" -> its ENTRY-th
#                                 entry (0 "Инфо о странице...", 1 "Сделать основным...",
#                                 2 "Связать файлы...", 3 "Назн. основные кнопки...",
#                                 4 "Статус системы..."), then waits for the window TITLE
#   tap_caption_ok TITLE          taps the OK box of the dialog's caption (the accept command)
#
# Controls:
#   nth_child TITLE CLASS N       prints "left top right bottom<TAB>text" of the N-th (from 1)
#                                 child of that class
#   tap_rect "LEFT TOP RIGHT BOTTOM"   taps the middle of a rectangle
#   window_items TITLE            the rows of the window's list views and the tabs of its tab
#                                 controls: "rect<TAB>class<TAB>index<TAB>selected|-<TAB>text<TAB>text"
#   item_rect TITLE CLASS TEXT    prints the rectangle of the first row or tab with this text
#   pick_path PICKER PATH         types PATH into the device file picker's empty name field and
#                                 takes it with Return; waits until the picker has gone

open_utility() {
    local entry=$1 title=$2 i
    wait_window "$home_title" 60
    front_window "$home_title"
    # The default skin's options button.
    velk tap 220 280 || fail "could not tap the options button"
    wait_menus 1
    # "Загрузить обои", "Сохранять изменения", "Утилиты"
    for i in 1 2 3; do velk key Down || fail "could not move down the options menu"; done
    velk key Right || fail "could not open \"Утилиты\""
    wait_menus 2
    for ((i = 0; i < entry; i++)); do velk key Down || fail "could not move down \"Утилиты\""; done
    velk key Return || fail "could not choose entry $entry of \"Утилиты\""
    wait_window "$title" 60
}

tap_rect() {
    local left top right bottom
    read -r left top right bottom <<<"$1"
    velk tap $(((left + right) / 2)) $(((top + bottom) / 2)) || fail "could not tap at $1"
}

# The device draws the OK box left of the caption's close box; the frame
# places every utility dialog at (-2, 0), 244 x 300, so the box's middle lies
# 38 pixels in from the dialog's right edge and 12 below its top.
tap_caption_ok() {
    local left top right bottom
    read -r left top right bottom < <(window_rect "$1")
    [ -n "${right:-}" ] || fail "no window \"$1\" to accept"
    velk tap $((right - 38)) $((top + 12)) || fail "could not tap the caption's OK box of \"$1\""
}

nth_child() {
    window_children "$1" | awk -F'\t' -v c="$2" -v n="$3" '$2 == c && ++k == n { print $1 "\t" $3; exit }'
}

window_items() { _devwin items "$1" | tr -d '\r'; }

item_rect() {
    window_items "$1" | awk -F'\t' -v c="$2" -v t="$3" '$2 == c && $5 == t { print $1; exit }'
}

pick_path() {
    tap_child "$1" Edit ""
    type_text "$2"
    velk key Return || fail "could not press Return in the picker"
    wait_window_gone "$1" 30
}
