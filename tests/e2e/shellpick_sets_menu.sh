#!/usr/bin/env bash
# shellpick started through the device shell with the home screen's path (as
# the options menu starts it): "Принять" with the maker's menu chosen writes
# the device shell's keys (the device is an old system: Windows CE 3.0) and
# shows the reset notice; the keys are put back afterwards.
. "$(dirname "$0")/lib.sh"

folder=$(home_folder)
shell="$folder\\velkmenu.exe"
reg_exe='\windows\system32\reg.exe'
keys=(
    'SOFTWARE\CASIO\COShell\MainMenu|File'
    'SOFTWARE\Casio\COShell\Startup\00|File'
    'SOFTWARE\Casio\COShell\HardIcon\07|File'
    'SOFTWARE\Casio\COShell\HardIcon\06|File'
    'SOFTWARE\Casio\COShell\AppCategory\00|VELK01'
    'SOFTWARE\Casio\COShell\AppCategory\01|VELK01'
)

# The REG_SZ value, or "<none>".
reg_get() {
    local out
    out=$(velk exec "$reg_exe" query "HKLM\\$1" /v "$2" 2>/dev/null | tr -d '\r') || { echo '<none>'; return; }
    local line
    line=$(printf '%s\n' "$out" | grep -E "^ +$2 +REG_SZ" | head -n 1)
    [ -n "$line" ] || { echo '<none>'; return; }
    printf '%s\n' "$line" | sed -E "s/^ +$2 +REG_SZ +//"
}

reg_put_back() {
    local i key name
    for i in "${!keys[@]}"; do
        key=${keys[i]%|*}
        name=${keys[i]#*|}
        if [ "${saved[i]}" = '<none>' ]; then
            velk exec "$reg_exe" delete "HKLM\\$key" /v "$name" /f >/dev/null 2>&1
        else
            velk exec "$reg_exe" add "HKLM\\$key" /v "$name" /t REG_SZ /d "${saved[i]}" /f >/dev/null 2>&1
        fi
    done
    return 0
}

saved=()
for entry in "${keys[@]}"; do
    saved+=("$(reg_get "${entry%|*}" "${entry#*|}")")
done
on_failure reg_put_back
on_failure close_window "Change Default Menu"
on_failure close_window "Установка меню 1.1"

velk cosh "$folder\\shellpick.exe" "$shell" || fail "the device shell could not start shellpick.exe"
wait_window "Установка меню 1.1"
expect_eq "dialog placement" "-2 0 242 300" "$(window_rect "Установка меню 1.1")"
window_children "Установка меню 1.1" | grep -q $'\tButton\tvelkmenu.exe' ||
    fail "the home screen's radio button does not show velkmenu.exe"
tap_child "Установка меню 1.1" Button "обычное меню"
tap_child "Установка меню 1.1" Button "Принять"
wait_window "Change Default Menu"
window_children "Change Default Menu" | grep -q "Changes will take place after you reset the device." ||
    fail "the reset notice is not shown"
velk key Return || fail "could not press Return"
wait_window_gone "Установка меню 1.1"

expect_eq "MainMenu" "menu.exe" "$(reg_get 'SOFTWARE\CASIO\COShell\MainMenu' File)"
expect_eq "Startup\\00" "menu.exe" "$(reg_get 'SOFTWARE\Casio\COShell\Startup\00' File)"
expect_eq "HardIcon\\07" 'Windows\menu.exe' "$(reg_get 'SOFTWARE\Casio\COShell\HardIcon\07' File)"
expect_eq "HardIcon\\06" 'Program Disk\ControlPanel.exe' "$(reg_get 'SOFTWARE\Casio\COShell\HardIcon\06' File)"
expect_eq "AppCategory\\01 VELK01" "velkmenu.exe" "$(reg_get 'SOFTWARE\Casio\COShell\AppCategory\01' VELK01)"
expect_eq "AppCategory\\00 VELK01" "<none>" "$(reg_get 'SOFTWARE\Casio\COShell\AppCategory\00' VELK01)"

reg_put_back
for i in "${!keys[@]}"; do
    expect_eq "${keys[i]} put back" "${saved[i]}" "$(reg_get "${keys[i]%|*}" "${keys[i]#*|}")"
done
