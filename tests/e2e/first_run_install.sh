#!/usr/bin/env bash
# velk_install_first_run() (device/install.cmake) installs files and folder
# contents only where the device has none yet: a reinstall never overwrites
# what the user changed, but brings what is missing. Runs on the host alone.
. "$(dirname "$0")/lib.sh"

project=$E2E_TMP/project
device=$E2E_TMP/drive_c
mkdir -p "$project/skins/sub"
printf 'page one\n' >"$project/page01.vpg"
printf 'skin text\n' >"$project/skins/default00.txt"
printf 'deep\n' >"$project/skins/sub/deep.txt"
printf 'program\n' >"$project/program.exe"
cat >"$project/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.20)
project(first_run NONE)
include("$E2E_ROOT/device/install.cmake")
install(FILES program.exe DESTINATION \${VELK_PROGRAM_DIR})
velk_install_first_run(DESTINATION \${VELK_PROGRAM_DIR} FILES page01.vpg DIRECTORY skins)
velk_install_first_run(DESTINATION "\${VELK_PROGRAM_DIR}/flat" DIRECTORY skins/)
CMAKE
cmake -S "$project" -B "$E2E_TMP/build" >"$E2E_TMP/configure.log" 2>&1 || fail "configuring failed: $(tail -5 "$E2E_TMP/configure.log")"
install() { cmake --install "$E2E_TMP/build" --prefix "$device" >"$E2E_TMP/install.log" 2>&1 || fail "install failed: $(tail -5 "$E2E_TMP/install.log")"; }

folder=$device/Nand\ Disk/Program\ Files/VelkMenu
install
expect_eq "first page file" "page one" "$(cat "$folder/page01.vpg")"
expect_eq "skin description" "skin text" "$(cat "$folder/skins/default00.txt")"
expect_eq "file in a sub-folder" "deep" "$(cat "$folder/skins/sub/deep.txt")"
expect_eq "folder contents copied flat" "skin text" "$(cat "$folder/flat/default00.txt")"
for d in "Program Disk" "Nand Disk/My Documents" "Storage Card/My Documents"; do
    [ -d "$device/$d" ] || fail "the device folder \\$d was not made"
done

# The user changes a page and a skin, deletes another; the project changes too.
printf 'changed by the user\n' >"$folder/page01.vpg"
printf 'edited skin\n' >"$folder/skins/default00.txt"
rm "$folder/skins/sub/deep.txt"
printf 'new page one\n' >"$project/page01.vpg"
printf 'program 2\n' >"$project/program.exe"
# CMake's install replaces a file by its time stamp, to the second.
touch -d "@$(($(date +%s) + 5))" "$project/program.exe" "$project/page01.vpg"
install
expect_eq "page file after reinstall" "changed by the user" "$(cat "$folder/page01.vpg")"
expect_eq "skin after reinstall" "edited skin" "$(cat "$folder/skins/default00.txt")"
expect_eq "deleted file comes back" "deep" "$(cat "$folder/skins/sub/deep.txt")"
expect_eq "the program itself is replaced" "program 2" "$(cat "$folder/program.exe")"
