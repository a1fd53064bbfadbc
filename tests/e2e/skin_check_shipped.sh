#!/usr/bin/env bash
# The skin checker on the device's own files:
#  - every skin the device ships (each skins/NAME/NAME00.txt of the sources, found
#    where it is installed) is checked with its bitmaps: no problems, status 0;
#  - a copy of a shipped description whose lines end in LF alone, without a
#    bitmap beside it, gives two problems: the LF at the end of line 1, told
#    once, and the missing bitmap, told with the description's name and no
#    line or column.
. "$(dirname "$0")/lib.sh"

scratch='\Nand Disk\My Documents\e2e-skin-check'
folders=("$(home_folder)" '\Nand Disk\My Documents\skins' '\Storage Card\My Documents\skins')
keep_files "$scratch"
on_failure put_back

checked_any=
for source in "$E2E_ROOT"/skins/*/*00.txt; do
    name=$(basename "$source")
    installed=
    for folder in "${folders[@]}"; do
        if [ -f "$(device_file "$folder\\$name")" ]; then
            installed="$folder\\$name"
            break
        fi
    done
    [ -n "$installed" ] || fail "the shipped skin $name is not installed on the device"
    out=$(velk skin check "$installed" 2>&1)
    status=$?
    [ "$status" = 0 ] && [ "$(tail -n 1 <<<"$out" | tr -d '\r')" = "no problems" ] ||
        fail "skin check of $installed (status $status): $(grep -F "$name:" <<<"$out" | head -n 5)"
    checked_any=1
done
[ -n "$checked_any" ] || fail "no skin descriptions under $E2E_ROOT/skins"

mkdir -p "$(device_file "$scratch")" || fail "could not make $scratch"
lf="$scratch\\lf00.txt"
tr -d '\r' <"$(device_file "$(home_folder)\\default00.txt")" >"$(device_file "$lf")" ||
    fail "could not write $lf"
out=$(velk skin check "$lf" 2>&1)
expect_eq "exit status of skin check on lines in LF alone" 1 "$?"
out=$(tr -d '\r' <<<"$out")
problems=$(grep -F 'lf00.txt' <<<"$out")
grep -qF 'lf00.txt:1:12: the line ends in LF alone' <<<"$problems" ||
    fail "the LF at the end of line 1 is not reported there: $(head -n 3 <<<"$problems")"
grep -qE 'lf00\.txt: bitmap .*lf00\.bmp is missing$' <<<"$problems" ||
    fail "the missing bitmap is not reported with the description's name alone: $problems"
expect_eq "problems told" "2 problem(s)" "$(tail -n 1 <<<"$out")"
expect_eq "problem lines" 2 "$(grep -c . <<<"$problems")"

put_back
