#!/usr/bin/env bash
# Every program that the device's registry defaults name (start-up, main menu,
# hard icons, the open commands of folders and documents) is installed on the
# device, and the programs whose icons the system shows have one: clock.exe
# (start-up asks the system image list through it), the stand-ins, and LC.dll,
# the home screen's icon for targets without one.
. "$(dirname "$0")/lib.sh"

reg=$E2E_ROOT/device/device.reg
# "File"="\\Program Disk\\x.exe" and @="\"\\Program Disk\\x.exe\" \"%1\"" hold device paths.
mapfile -t programs < <(
    {
        sed -n 's/^"File"="\(.*\)"$/\1/p' "$reg"
        sed -n 's/^@="\\"\([^"\\]*\(\\\\[^"\\]*\)*\)\\" .*$/\1/p' "$reg"
    } | sed 's/\\\\/\\/g' | sort -u)
# Both forms were read: the start-up program and the folder's open command are there.
printf '%s\n' "${programs[@]}" | grep -qxF '\Nand Disk\Program Files\VelkMenu\velkmenu.exe' ||
    fail "no start-up program read from device/device.reg"
printf '%s\n' "${programs[@]}" | grep -qxF '\Program Disk\files.exe' ||
    fail "no open command read from device/device.reg"
for program in "${programs[@]}"; do
    case $program in \\*) ;; *) fail "not a device path in device/device.reg: $program" ;; esac
    [ -f "$(device_file "$program")" ] || fail "device/device.reg names $program, which is not on the device"
done
note "${#programs[@]} programs named by the registry are installed"

for program in '\Program Disk\clock.exe' '\Program Disk\LC.dll' '\Program Disk\menu.exe' '\windows\menu.exe' \
    '\Program Disk\ControlPanel.exe' '\Program Disk\files.exe' '\Program Disk\notes.exe'; do
    icons=$(_devwin icons "$program" | tr -d '\r')
    [ "${icons:-0}" -ge 1 ] || fail "$program holds no icon"
done
expect_eq "icons in LC.dll" 1 "$(_devwin icons '\Program Disk\LC.dll' | tr -d '\r')"
