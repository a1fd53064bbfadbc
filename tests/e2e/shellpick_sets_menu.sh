#!/usr/bin/env bash
# shellpick started through the device shell with the home screen's path (as
# the options menu starts it): "Принять" with the maker's menu chosen writes
# the device shell's keys (the device is an old system: Windows CE 3.0) and
# shows the reset notice. After a reset the device starts the maker's menu
# instead of the home screen, and the menu button starts it too. The keys are
# put back afterwards and the device is reset again: the home screen is back.
# The resets end every program of the device, so this test runs alone.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/utility_lib.sh"

folder=$(home_folder)
shell="$folder\\velkmenu.exe"
dialog="Установка меню 1.1"
keys=(
    'HKLM\SOFTWARE\CASIO\COShell\MainMenu|File'
    'HKLM\SOFTWARE\Casio\COShell\Startup\00|File'
    'HKLM\SOFTWARE\Casio\COShell\HardIcon\07|File'
    'HKLM\SOFTWARE\Casio\COShell\HardIcon\06|File'
    'HKLM\SOFTWARE\Casio\COShell\AppCategory\00|VELK01'
    'HKLM\SOFTWARE\Casio\COShell\AppCategory\01|VELK01'
)

reset_done=
# After a reset the device's programs have to be started again: with the keys
# put back, a further reset brings the home screen (after put_back, which is
# registered later and so runs first).
restart_home() { [ -z "$reset_done" ] || velk reset; }
on_failure restart_home
saved=()
for entry in "${keys[@]}"; do
    reg_keep "${entry%|*}" "${entry#*|}"
    saved+=("$(reg_get "${entry%|*}" "${entry#*|}")")
done
expect_eq "open Menu windows at the start" 0 "$(window_count Menu)"
put_back_closes "Change Default Menu" "$dialog" Menu
on_failure put_back

velk cosh "$folder\\shellpick.exe" "$shell" || fail "the device shell could not start shellpick.exe"
wait_window "$dialog"
expect_eq "dialog placement" "-2 0 242 300" "$(window_rect "$dialog")"
window_children "$dialog" | grep -q $'\tButton\tvelkmenu.exe' ||
    fail "the home screen's radio button does not show velkmenu.exe"
tap_child "$dialog" Button "обычное меню"
tap_child "$dialog" Button "Принять"
wait_window "Change Default Menu"
window_children "Change Default Menu" | grep -q "Changes will take place after you reset the device." ||
    fail "the reset notice is not shown"
velk key Return || fail "could not press Return"
wait_window_gone "$dialog"

expect_eq "MainMenu" "menu.exe" "$(reg_get 'HKLM\SOFTWARE\CASIO\COShell\MainMenu' File)"
expect_eq "Startup\\00" "menu.exe" "$(reg_get 'HKLM\SOFTWARE\Casio\COShell\Startup\00' File)"
expect_eq "HardIcon\\07" 'Windows\menu.exe' "$(reg_get 'HKLM\SOFTWARE\Casio\COShell\HardIcon\07' File)"
expect_eq "HardIcon\\06" 'Program Disk\ControlPanel.exe' "$(reg_get 'HKLM\SOFTWARE\Casio\COShell\HardIcon\06' File)"
expect_eq "AppCategory\\01 VELK01" "velkmenu.exe" "$(reg_get 'HKLM\SOFTWARE\Casio\COShell\AppCategory\01' VELK01)"
expect_eq "AppCategory\\00 VELK01" "<none>" "$(reg_get 'HKLM\SOFTWARE\Casio\COShell\AppCategory\00' VELK01)"

# The device's next start: the device shell starts what Startup\00 names.
reset_done=1
velk reset || fail "the device did not start again"
wait_window Menu 60
expect_eq "home screens after the reset" 0 "$(window_count "$home_title")"
tap_child Menu Button Close
wait_window_gone Menu 30
# The menu button (MainMenu) starts the maker's menu as well.
velk button menu || fail "could not press the menu button"
wait_window Menu 30
tap_child Menu Button Close
wait_window_gone Menu 30

put_back
for i in "${!keys[@]}"; do
    expect_eq "${keys[i]} put back" "${saved[i]}" "$(reg_get "${keys[i]%|*}" "${keys[i]#*|}")"
done
velk reset || fail "the device did not start again with the keys put back"
wait_window "$home_title" 60
expect_eq "Menu windows after the last reset" 0 "$(window_count Menu)"
