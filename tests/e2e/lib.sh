# shellcheck shell=bash
# Helpers for the end-to-end tests: bash scripts that use the test device as a
# person would (stylus taps through X, screen shots) and check what it shows
# and what it wrote. Source it first:   . "$(dirname "$0")/lib.sh"
#
# ctest runs every script with the test device set up by ./velk test; the
# fixture velk_test_device (e2e.boot / e2e.shutdown) boots it with the home
# screen before the first script and stops it after the last. The scripts take
# turns on the device's screen (RESOURCE_LOCK velk_test_screen); the test
# programs that run meanwhile use a desktop and X server of their own. A script
# leaves the device as it found it (the home screen in front, no other window
# of its own open) and ends with status 0 when it passes; the first failed
# check ends it.
#
# The home screen, as the build writes it out from shell/shell_protocol.h
# (build/generated/shell_protocol.sh; VELK_BUILD names another build folder):
#   home_title                    the title of its main window
#   home_caption                  the caption of the home screen's and assign's message boxes
#   start_icon, close_icon        its task-bar icons' ids: the start menu, closing the program in front
#   (shell_*                      every other value of the header, as that file names it)
#
# Driving the device (device coordinates: X 0..239, Y 0..319):
#   velk ARGS...                  ./velk on the test device: velk tap X Y, velk hold X Y [MS],
#                                 velk drag X1 Y1 X2 Y2, velk press X Y, velk release [X Y], velk move X Y,
#                                 velk key KEY, velk cosh TARGET [PARAMS], velk exec PROGRAM [ARGS] ...
#   hold_until X Y WHAT COMMAND [ARGS]
#                                 puts the stylus down at X Y, waits (60 s) until COMMAND succeeds
#                                 (a menu window shows, say), then lifts it: a long press that holds
#                                 however slow the machine is (a fixed hold may end before a busy
#                                 program's timer has fired)
#   home_screen                   prints the home screen's device path
#   start_home_screen [ARGS]      starts velkmenu.exe directly (not through the device shell),
#                                 waits for that process to end (60 s) and returns its exit status
#   launch_home_screen            starts the home screen through the device shell (as velk cosh
#                                 "$(home_screen)" does) and returns at once; the home screen's
#                                 output goes to the device's log, not to the test's, since ctest
#                                 waits for every process that holds the test's output
#
# Waiting (never sleep a fixed time: the machine may be slow and busy):
#   wait_for SECONDS WHAT COMMAND [ARGS]
#                                 runs COMMAND every half second until it succeeds; after SECONDS
#                                 the test fails with "timed out after SECONDS s waiting for WHAT"
#   wait_window TITLE [SECONDS]   until a visible top-level window has exactly this title (60 s)
#   wait_window_gone TITLE [SECONDS]   until no top-level window has this title (60 s)
#   wait_file DEVICE-PATH [SECONDS]    until the device file exists (60 s)
#   wait_screen_change FILE [SECONDS]  until the screen differs from the screen shot FILE (30 s)
#   wait_screen_steady FILE [SECONDS]  until three screen shots half a second apart are the same,
#                                 then saves that screen as FILE (30 s): a page that has finished drawing
#   wait_page_shown FILE [SECONDS]     until the page area (240 x 294 at 0 0) of the screen is
#                                 exactly as in the screen shot FILE (60 s)
#   wait_menus N [SECONDS]        until at least N popup menus are open (30 s)
#   menus_open N                  succeeds when at least N popup menus are open (a check for
#                                 wait_for or hold_until)
#   no_menus                      succeeds when no popup menu is open
#   open_options_menu             brings the home screen to the front, waits until no menu is
#                                 open, taps the options button and waits for the options menu;
#                                 sets menu_left menu_top menu_right menu_bottom to its edges
#   tap_start_icon                taps the home screen's first task-bar icon ($start_icon), the one
#                                 that opens the start menu
#
# Typing:
#   type_text TEXT                types TEXT key by key into the window that has the focus
#                                 (letters, digits, space and . \ - _ : only)
#
# Looking:
#   window_count TITLE            prints how many top-level windows have this title
#   window_rect TITLE             prints "left top right bottom" of the first such window
#   front_window TITLE            brings the first window with this title to the front
#   window_children TITLE         prints the child windows of the first window with this title:
#                                 "left top right bottom<TAB>class<TAB>text" (screen coordinates;
#                                 line ends in the text as \n)
#   tap_child TITLE CLASS TEXT    taps the middle of that window's first child of this class and text
#                                 (a button by its caption, say)
#   close_window TITLE            asks every window with this title to close and waits until
#                                 they have gone (30 s)
#   window_list                   prints every top-level window (handle, process, visible, rect, class, title)
#   tray_icon ID [TITLE]          prints "x y", the middle of task-bar icon ID of the window with this
#                                 title (the home screen's: $start_icon, $close_icon), as the
#                                 device's task bar places it
#   tap_tray_icon ID [TITLE]      taps that icon
#   task_button TITLE             prints "left top right bottom" of that window's task-bar button
#   shot FILE                     saves the 240 x 320 screen as a PNG file
#   image_size FILE               prints "WIDTHxHEIGHT" of an image
#   pixel FILE X Y                prints the colour at X Y as "R,G,B" (0..255 each)
#   colour_count FILE             prints how many different colours the image has
#   dark_grid FILE X Y W H        prints the W x H area at X Y as rows of "#" (dark) and "." (light)
#   device_file DEVICE-PATH       prints the host path of a device path ("\Nand Disk\x" -> .../drive_c/Nand Disk/x)
#   menu_count                    prints how many popup menus are open (visible top-level windows
#                                 of class "#32768", as Wine shows menus)
#   menu_rects                    prints "left top right bottom" of each open popup menu, a line
#                                 each, the topmost first
#   area_diff FILE1 X1 Y1 FILE2 X2 Y2 W H
#                                 prints how many pixels differ between the W x H area at X1 Y1
#                                 of FILE1 and the one at X2 Y2 of FILE2 (screen shots, skin bitmaps)
#   screen_area_is X Y W H FILE FX FY
#                                 takes a screen shot; succeeds when its W x H area at X Y is
#                                 exactly the area at FX FY of FILE (a picture of a skin bitmap, say)
#   file_text HOST-FILE OFFSET BYTES   prints the UTF-16LE text at OFFSET, up to its terminator
#                                 and within BYTES bytes (a text field of a page file)
#   file_word HOST-FILE OFFSET    prints the signed 16-bit little-endian number at OFFSET
#
# The home screen's pages:
#   home_folder                   prints the device path of the home screen's folder ("\...\VelkMenu")
#   default_bitmap                prints the device path of the default skin's bitmap (default00.bmp
#                                 beside the home screen)
#   pim_store                     prints the device path of the PIM store (in \Windows, Wine's
#                                 system folder, as Wine spells it)
#   page1_shown                   succeeds when the screen shows page 1 of the default skin (its
#                                 tab 1 highlighted, as default00.bmp draws it 240 pixels right)
#   wait_home_page1 FILE          brings the home screen to the front, waits until it shows page 1
#                                 of the default skin (60 s) and then stands still (30 s), and
#                                 saves that screen as FILE
#   hand_page DEVICE-PATH         hands the running home screen a page file through the device
#                                 shell, as velk cosh "$(home_screen)" DEVICE-PATH does
#   open_assign DEVICE-PATH       starts assign through the device shell with a page file (as the
#                                 options menu does), waits for its dialog "Связи" and closes the
#                                 hint that comes 100 ms after it (unless HKCR\VADEVORAZA exists)
#
# The registry (VALUE "" is the key's default value; absent values read "<none>"):
#   reg_get KEY VALUE             KEY with its root: 'HKLM\SOFTWARE\...', 'HKCR\.txt'
#   reg_key_exists KEY            succeeds when the key exists
#
# Putting the device back as the test found it:
#   keep_files DEVICE-PATH ...    remembers each file or folder as it is now (a copy), or that it
#                                 is not there
#   keep_pages                    the same for the home screen's page files (page*.vpg): copies in
#                                 $E2E_TMP/pages; page files made later are removed
#   reg_keep KEY VALUE            remembers a registry value as it is now (or that it is absent)
#   reg_keep_absent KEY           the test makes this key, which must not exist yet: it is removed
#   put_back_closes TITLE ...     windows the test may leave open (closed in this order)
#   put_back                      closes open menus and those windows, puts back every file,
#                                 folder and registry value kept (removing what was not there),
#                                 starts the home screen again if it has gone, else has it save
#                                 what it holds before the page files go back, and shows page 1
#                                 in front; fails naming what could not be put back. A test
#                                 registers it with on_failure put_back and calls it at its end
#
# Checking:
#   fail MESSAGE                  prints "FAIL: MESSAGE" (and where the screen shot of that moment
#                                 is) and ends the test with status 1
#   expect_eq WHAT EXPECTED ACTUAL   fails unless the two texts are equal
#   note MESSAGE                  prints a progress line
#   on_failure COMMAND [ARGS]     when the test fails (or ends early), runs COMMAND to put the
#                                 device back as well as it can (the last registered first);
#                                 a passing test restores the device itself and checks it
#
# Files:
#   E2E_TMP                       a temporary folder of this test, removed when it ends,
#                                 unless the test failed (then it is kept and named)

set -u

E2E_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
VELK=${VELK:-$E2E_ROOT/velk}
export VELK_DEVICE=test
E2E_NAME=$(basename "${0%.sh}")
E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/velk-e2e-$E2E_NAME.XXXXXX")
_e2e_failed=
_e2e_cleanups=()

_e2e_exit() {
    local status=$?
    if [ "$status" -ne 0 ]; then
        _e2e_failed=1
        local i
        for ((i = ${#_e2e_cleanups[@]} - 1; i >= 0; i--)); do
            # Each clean-up in a subshell: one that fails does not stop the others.
            (eval "${_e2e_cleanups[i]}") || printf '      clean-up failed: %s\n' "${_e2e_cleanups[i]}" >&2
        done
    fi
    if [ -z "$_e2e_failed" ]; then
        rm -rf "$E2E_TMP"
    fi
}
trap _e2e_exit EXIT

on_failure() { _e2e_cleanups+=("$(printf '%q ' "$@")"); }

note() { printf '%s: %s\n' "$E2E_NAME" "$*"; }

fail() {
    _e2e_failed=1
    printf 'FAIL: %s: %s\n' "$E2E_NAME" "$*" >&2
    if "$VELK" shot "$E2E_TMP/failure.png" >/dev/null 2>&1; then
        printf '      the screen at that moment: %s\n' "$E2E_TMP/failure.png" >&2
    fi
    exit 1
}

expect_eq() {
    [ "$2" = "$3" ] || fail "$1: expected \"$2\", got \"$3\""
}

velk() { "$VELK" "$@"; }

E2E_BUILD=${VELK_BUILD:-$E2E_ROOT/build}
_e2e_protocol=$E2E_BUILD/generated/shell_protocol.sh
[ -f "$_e2e_protocol" ] || fail "no $_e2e_protocol: build the project first (./velk test builds it)"
# shellcheck source=/dev/null
. "$_e2e_protocol"
home_title=$shell_main_window_title
home_caption=$shell_message_caption
start_icon=$shell_start_menu_icon_id
close_icon=$shell_close_app_icon_id

# The test device's Wine prefix and the host path of a device path.
_e2e_prefix() { echo "${VELK_TEST_PREFIX:-$E2E_ROOT/.velk/test-device}"; }

device_file() {
    local path=${1//\\//}
    printf '%s/drive_c%s\n' "$(_e2e_prefix)" "$path"
}

home_screen() { printf '%s\n' "$(home_folder)\\velkmenu.exe"; }

start_home_screen() { timeout 60 "$VELK" exec "$(home_screen)" "$@"; }

_e2e_launch_home_screen() { "$VELK" cosh "$(home_screen)" </dev/null >>"$(_e2e_prefix).log" 2>&1; }

launch_home_screen() {
    _e2e_launch_home_screen || fail "the device shell could not start the home screen (see $(_e2e_prefix).log)"
}

wait_for() {
    local seconds=$1 what=$2
    shift 2
    local deadline=$((SECONDS + seconds))
    while :; do
        "$@" >/dev/null 2>&1 && return 0
        [ "$SECONDS" -ge "$deadline" ] && fail "timed out after $seconds s waiting for $what"
        sleep 0.5
    done
}

_devwin() { "$VELK" exec '\windows\devwin.exe' "$@"; }

hold_until() {
    local x=$1 y=$2 what=$3
    shift 3
    "$VELK" press "$x" "$y" || fail "could not put the stylus down at $x $y"
    local deadline=$((SECONDS + 60))
    until "$@" >/dev/null 2>&1; do
        if [ "$SECONDS" -ge "$deadline" ]; then
            "$VELK" release >/dev/null 2>&1
            fail "timed out after 60 s holding the stylus at $x $y waiting for $what"
        fi
        sleep 0.2
    done
    "$VELK" release || fail "could not lift the stylus"
}

wait_window() {
    _devwin wait "$1" "${2:-60}" || fail "no window \"$1\" appeared within ${2:-60} s"
}

wait_window_gone() {
    _devwin gone "$1" "${2:-60}" || fail "the window \"$1\" was still there after ${2:-60} s"
}

window_count() { _devwin count "$1" | tr -d '\r'; }
window_rect() { _devwin rect "$1" | tr -d '\r'; }
front_window() { _devwin front "$1"; }
window_list() { _devwin list | tr -d '\r'; }
window_children() { _devwin children "$1" | tr -d '\r'; }

tray_icon() {
    local left top right bottom
    read -r left top right bottom < <(_devwin trayicon "${2:-$home_title}" "$1" | tr -d '\r') ||
        fail "the device's task bar shows no icon $1 of \"${2:-$home_title}\""
    printf '%s %s\n' $(((left + right) / 2)) $(((top + bottom) / 2))
}

tap_tray_icon() {
    local point
    point=$(tray_icon "$@") || exit 1
    # shellcheck disable=SC2086
    "$VELK" tap $point || fail "could not tap task-bar icon $1"
}

task_button() { _devwin taskbutton "$1" | tr -d '\r'; }

tap_child() {
    local found
    found=$(window_children "$1" | awk -F'\t' -v c="$2" -v t="$3" '$2 == c && $3 == t { print $1; exit }')
    [ -n "$found" ] || fail "the window \"$1\" has no $2 \"$3\""
    local left top right bottom
    read -r left top right bottom <<<"$found"
    "$VELK" tap $(((left + right) / 2)) $(((top + bottom) / 2)) || fail "could not tap $2 \"$3\" of \"$1\""
}

close_window() {
    _devwin close "$1" || fail "could not ask \"$1\" to close"
    _devwin gone "$1" 30 || fail "the window \"$1\" did not close within 30 s"
}

wait_file() {
    local host
    host=$(device_file "$1")
    wait_for "${2:-60}" "the file $1" test -e "$host"
}

shot() { "$VELK" shot "$1" || fail "could not take a screen shot"; }

image_size() { identify -format '%wx%h' "$1"; }

pixel() { convert "$1" -format '%[fx:int(255*p{'"$2,$3"'}.r)],%[fx:int(255*p{'"$2,$3"'}.g)],%[fx:int(255*p{'"$2,$3"'}.b)]' info:; }

colour_count() { identify -format '%k' "$1"; }

dark_grid() {
    convert "$1" -crop "$4x$5+$2+$3" +repage -colorspace gray -threshold 40% -depth 8 txt:- |
        awk -v w="$4" -F'[,: ]+' 'NR > 1 { row[$2] = row[$2] ($0 ~ /#000000|gray\(0\)/ ? "#" : ".") }
            END { for (y = 0; y in row; y++) print row[y] }'
}

_e2e_screen_differs() {
    "$VELK" shot "$E2E_TMP/now.png" >/dev/null 2>&1 || return 1
    [ "$(compare -metric AE "$1" "$E2E_TMP/now.png" null: 2>&1)" != 0 ]
}

wait_screen_change() {
    wait_for "${2:-30}" "the screen to change from $1" _e2e_screen_differs "$1"
}

wait_screen_steady() {
    local deadline=$((SECONDS + ${2:-30})) same=0
    "$VELK" shot "$E2E_TMP/steady-a.png" || fail "could not take a screen shot"
    # Three shots half a second apart alike: a page still being drawn on a busy
    # machine rarely stands still that long.
    while [ "$same" -lt 2 ]; do
        sleep 0.5
        "$VELK" shot "$E2E_TMP/steady-b.png" || fail "could not take a screen shot"
        if [ "$(compare -metric AE "$E2E_TMP/steady-a.png" "$E2E_TMP/steady-b.png" null: 2>&1)" = 0 ]; then
            same=$((same + 1))
        else
            same=0
            [ "$SECONDS" -ge "$deadline" ] && fail "the screen was still changing after ${2:-30} s"
        fi
        mv -f "$E2E_TMP/steady-b.png" "$E2E_TMP/steady-a.png"
    done
    mv -f "$E2E_TMP/steady-a.png" "$1"
}

area_diff() {
    convert "$1" -crop "$7x$8+$2+$3" +repage "png24:$E2E_TMP/area-1.png" &&
        convert "$4" -crop "$7x$8+$5+$6" +repage "png24:$E2E_TMP/area-2.png" || return 1
    compare -metric AE "$E2E_TMP/area-1.png" "$E2E_TMP/area-2.png" null: 2>&1
}

screen_area_is() {
    "$VELK" shot "$E2E_TMP/area-now.png" >/dev/null 2>&1 || return 1
    [ "$(area_diff "$E2E_TMP/area-now.png" "$1" "$2" "$5" "$6" "$7" "$3" "$4")" = 0 ]
}

wait_page_shown() {
    wait_for "${2:-60}" "the page of $(basename "$1") on the screen" screen_area_is 0 0 240 294 "$1" 0 0
}

menu_rects() { window_list | awk -F'\t' '$3 == 1 && $5 == "#32768" { print $4 }'; }

menu_count() { menu_rects | grep -c .; }

menus_open() { [ "$(menu_count)" -ge "$1" ]; }

no_menus() { [ "$(menu_count)" = 0 ]; }

wait_menus() { wait_for "${2:-30}" "$1 open menu(s)" menus_open "$1"; }

open_options_menu() {
    front_window "$home_title"
    wait_for 30 "no menu open" no_menus
    "$VELK" tap 220 280 || fail "could not tap the options button"
    wait_menus 1
    read -r menu_left menu_top menu_right menu_bottom < <(menu_rects | head -n1)
}

# The first of the home screen's icons is the right one in the device's tray.
tap_start_icon() { tap_tray_icon "$start_icon"; }

type_text() {
    local text=$1 i c key
    for ((i = 0; i < ${#text}; i++)); do
        c=${text:i:1}
        case $c in
        [A-Za-z0-9]) key=$c ;;
        ' ') key=space ;;
        '.') key=period ;;
        \\) key=backslash ;;
        '-') key=minus ;;
        '_') key=underscore ;;
        ':') key='colon' ;;
        *) fail "type_text cannot type \"$c\"" ;;
        esac
        "$VELK" key "$key" || fail "could not type \"$c\""
    done
}

file_text() {
    local units=0 unit
    for unit in $(dd if="$1" bs=1 skip="$2" count="$3" 2>/dev/null | od -An -v -tx2 -w2 --endian=little); do
        [ "$unit" = 0000 ] && break
        units=$((units + 1))
    done
    dd if="$1" bs=1 skip="$2" count=$((2 * units)) 2>/dev/null | iconv -f UTF-16LE -t UTF-8
}

file_word() {
    local value
    value=$(dd if="$1" bs=1 skip="$2" count=2 2>/dev/null | od -An -td2 --endian=little | tr -d ' ')
    [ -n "$value" ] || return 1
    printf '%s\n' "$value"
}

home_folder() { printf '%s\n' '\Nand Disk\Program Files\VelkMenu'; }

hand_page() { "$VELK" cosh "$(home_screen)" "$1" || fail "the device shell could not hand $1 to the home screen"; }

_e2e_pages_dir() { device_file "$(home_folder)"; }

default_bitmap() { printf '%s\n' "$(home_folder)\\default00.bmp"; }

page1_shown() { screen_area_is 1 36 46 20 "$(device_file "$(default_bitmap)")" 241 36; }

wait_home_page1() {
    wait_window "$home_title" 60
    front_window "$home_title"
    wait_for 60 "page 1 of the default skin" page1_shown
    wait_screen_steady "$1"
}

pim_store() { printf '%s\n' '\windows\pimstore.dat'; }

open_assign() {
    velk cosh "$(home_folder)\\assign.exe" "$1" || fail "the device shell could not start assign.exe"
    wait_window "Связи"
    if ! reg_key_exists 'HKCR\VADEVORAZA'; then
        wait_window "$home_caption" 30
        close_window "$home_caption"
    fi
}

_reg_exe='\windows\system32\reg.exe'

_reg_value_args() {
    if [ -z "$1" ]; then echo /ve; else printf '/v\n%s\n' "$1"; fi
}

reg_get() {
    local out line label=${2:-(Default)} args
    mapfile -t args < <(_reg_value_args "$2")
    out=$(velk exec "$_reg_exe" query "$1" "${args[@]}" 2>/dev/null | tr -d '\r') || { echo '<none>'; return; }
    line=$(printf '%s\n' "$out" | grep -F "    $label    " | head -n 1)
    [ -n "$line" ] || { echo '<none>'; return; }
    printf '%s\n' "${line#*    REG_SZ    }"
}

reg_key_exists() { velk exec "$_reg_exe" query "$1" >/dev/null 2>&1; }

# What put_back puts back: files and folders ("host path<TAB>copy", no copy
# when there was none), registry values ("key|value|data") and keys that
# were absent, the windows to close, and whether the page files were kept.
_e2e_kept=()
_e2e_reg_kept=()
_e2e_reg_absent=()
_e2e_closes=()
_e2e_pages_kept=

keep_files() {
    local path host copy
    mkdir -p "$E2E_TMP/kept" || fail "could not make $E2E_TMP/kept"
    for path in "$@"; do
        host=$(device_file "$path")
        copy=
        if [ -e "$host" ]; then
            copy=$E2E_TMP/kept/${#_e2e_kept[@]}
            cp -a -- "$host" "$copy" || fail "could not keep a copy of $path"
        fi
        _e2e_kept+=("$host"$'\t'"$copy")
    done
}

keep_pages() {
    mkdir -p "$E2E_TMP/pages" || fail "could not make $E2E_TMP/pages"
    local f
    for f in "$(_e2e_pages_dir)"/page*.vpg; do
        [ -e "$f" ] || continue
        cp -p "$f" "$E2E_TMP/pages/" || fail "could not keep a copy of $f"
    done
    _e2e_pages_kept=1
}

reg_keep() { _e2e_reg_kept+=("$1|$2|$(reg_get "$1" "$2")"); }

reg_keep_absent() {
    ! reg_key_exists "$1" || fail "the device has a key $1 before the test"
    _e2e_reg_absent+=("$1")
}

put_back_closes() { _e2e_closes+=("$@"); }

# The kept files and folders, the last kept first; a file byte for byte in
# its place.
_e2e_put_files_back() {
    local i host copy
    for ((i = ${#_e2e_kept[@]} - 1; i >= 0; i--)); do
        host=${_e2e_kept[i]%%$'\t'*}
        copy=${_e2e_kept[i]#*$'\t'}
        if [ -z "$copy" ]; then
            rm -rf -- "$host" || return 1
        elif [ -d "$copy" ]; then
            rm -rf -- "$host" && cp -a -- "$copy" "$host" || return 1
        else
            cp -p -- "$copy" "$host" || return 1
        fi
    done
}

_e2e_put_pages_back() {
    local f
    for f in "$(_e2e_pages_dir)"/page*.vpg; do
        [ -e "$f" ] || continue
        [ -e "$E2E_TMP/pages/$(basename "$f")" ] || rm -f "$f" || return 1
    done
    for f in "$E2E_TMP/pages"/page*.vpg; do
        [ -e "$f" ] || continue
        cp -p "$f" "$(_e2e_pages_dir)/" || return 1
    done
}

_e2e_put_registry_back() {
    local entry key value data args status=0
    for entry in "${_e2e_reg_kept[@]}"; do
        key=${entry%%|*}
        value=${entry#*|}
        data=${value#*|}
        value=${value%%|*}
        mapfile -t args < <(_reg_value_args "$value")
        if [ "$data" = '<none>' ]; then
            velk exec "$_reg_exe" delete "$key" "${args[@]}" /f >/dev/null 2>&1
        else
            velk exec "$_reg_exe" add "$key" "${args[@]}" /t REG_SZ /d "$data" /f >/dev/null 2>&1 || status=1
        fi
    done
    for key in "${_e2e_reg_absent[@]}"; do
        velk exec "$_reg_exe" delete "$key" /f >/dev/null 2>&1
        ! reg_key_exists "$key" || status=1
    done
    return $status
}

put_back() {
    local problems=() title _
    # Menus first: an open menu takes the keys and the stylus.
    for _ in 1 2 3; do
        no_menus || "$VELK" key Escape >/dev/null 2>&1
    done
    for title in "${_e2e_closes[@]}"; do
        [ "$(window_count "$title")" = 0 ] || { _devwin close "$title" && _devwin gone "$title" 30; } ||
            problems+=("the window \"$title\" did not close")
    done
    local home_runs=
    [ "$(window_count "$home_title")" = 0 ] || home_runs=1
    # A page changed but not yet saved would be saved over the page file put
    # back: the home screen saves it now, when it is handed page 1.
    if [ -n "$_e2e_pages_kept" ] && [ -n "$home_runs" ]; then
        "$VELK" cosh "$(home_screen)" "$(home_folder)\\page01.vpg" >/dev/null 2>&1 ||
            problems+=("the home screen was not handed page 1")
    fi
    _e2e_put_files_back || problems+=("the files kept did not all go back")
    [ -z "$_e2e_pages_kept" ] || _e2e_put_pages_back || problems+=("the page files did not all go back")
    _e2e_put_registry_back || problems+=("the registry values kept did not all go back")
    if [ -n "$home_runs" ]; then
        "$VELK" cosh "$(home_screen)" "$(home_folder)\\page01.vpg" >/dev/null 2>&1 ||
            problems+=("the home screen was not handed page 1")
    else
        _e2e_launch_home_screen || problems+=("the home screen could not be started (see $(_e2e_prefix).log)")
    fi
    _devwin wait "$home_title" 60 && front_window "$home_title" || problems+=("the home screen is not in front")
    [ ${#problems[@]} = 0 ] || fail "putting the device back: $(printf '%s; ' "${problems[@]}")"
}
