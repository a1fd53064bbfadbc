#!/usr/bin/env bash
# Damaged skin bitmaps never end the home screen or cost the user's links.
#  - velk skin check names a bitmap cut short as one that cannot be loaded
#    (status 1) instead of dying on it;
#  - a page whose bitmap has a damaged header (13 bits per pixel) shows with
#    the bitmap shown before and without links; clearing a link there
#    ("Очистить") and leaving the page leaves its page file byte for byte as
#    it was;
#  - with the default skin's bitmap cut short, the home screen still starts
#    and shows its page, and writes no page file.
# Afterwards the default bitmap is put back and the home screen shows page 1
# exactly as at the start.
. "$(dirname "$0")/lib.sh"

folder=$(home_folder)
skins='\Nand Disk\My Documents\skins'
scratch='\Nand Disk\My Documents\e2e-damaged-skin'
default=$(device_file "$(default_bitmap)")
night=$(device_file "$skins\\night00.bmp")
cut="$skins\\e2e-cut00"
odd="$skins\\e2e-odd00"
page="$scratch\\page01.vpg"

# A UTF-16LE text field of $2 bytes (ASCII text only).
text_field() {
    printf '%s' "$1" | iconv -f UTF-8 -t UTF-16LE
    head -c $(($2 - 2 * ${#1})) /dev/zero
}
# A page file: header, skin path, name, and six file links to Notes.
write_page() {
    local n
    {
        head -c 4 /dev/zero
        text_field "$1" 240
        text_field "Damaged" 64
        for n in 1 2 3 4 5 6; do
            printf '\x01\x00'
            text_field '\windows\notepad.exe' 240
            text_field "Notes $n" 60
        done
    } >"$2"
}
# Keeps the first 100000 bytes of a bitmap: its headers whole, its rows cut short.
cut_bitmap() { truncate -s '<100000' "$1"; }
# A copy of a bitmap whose header says 13 bits per pixel.
odd_bitmap() {
    cp "$1" "$2" && printf '\x0d' | dd of="$2" bs=1 seek=28 conv=notrunc status=none
}

wait_home_page1 "$E2E_TMP/before.png"
keep_pages
# The default bitmap, the scratch folder and both skins (copies of the night
# skin: its description and a damaged bitmap).
keep_files "$(default_bitmap)" "$scratch" "$cut.txt" "$cut.bmp" "$odd.txt" "$odd.bmp"
on_failure put_back

for skin in "$cut" "$odd"; do
    cp "$(device_file "$skins\\night00.txt")" "$(device_file "$skin").txt" || fail "could not copy night00.txt"
done
cp "$night" "$(device_file "$cut").bmp" && cut_bitmap "$(device_file "$cut").bmp" ||
    fail "could not write a bitmap cut short"
odd_bitmap "$night" "$(device_file "$odd").bmp" || fail "could not write a damaged bitmap"

# The skin checker reports the cut bitmap.
checked=$(velk skin check "$cut.txt" 2>&1)
expect_eq "exit status of skin check on a cut bitmap" 1 "$?"
grep -qF "e2e-cut00.bmp cannot be loaded: the file ends before the bitmap's last pixel row" <<<"$checked" ||
    fail "skin check does not report the cut bitmap: $(tail -n 3 <<<"$checked")"

# A page of the skin with the damaged header, handed to the running home screen.
mkdir -p "$(device_file "$scratch")"
write_page "$odd.bmp" "$(device_file "$page")"
cp -p "$(device_file "$page")" "$E2E_TMP/damaged-page.vpg"
hand_page "$page"
# The default bitmap stays, without links: the night skin's links (4,40)-(200,208)
# are bare skin.
wait_for 60 "the page on the bitmap shown before, without links" screen_area_is 0 40 200 168 "$default" 0 40
wait_screen_steady "$E2E_TMP/damaged.png"
expect_eq "home screen windows with the damaged page" 1 "$(window_count "$home_title")"

# Hold the first link until the items menu shows; "Очистить" is its fifth entry
# after "Связать файлы...", "Связать каталоги...", "Копировать", "Вставить".
hold_until 100 54 "the items menu" menus_open 1
for _ in 1 2 3 4 5; do
    velk key Down || fail "could not move down the items menu"
done
velk key Return || fail "could not choose \"Очистить\""
wait_for 30 "the items menu to close" no_menus
# Leaving the page saves what changed: nothing may be written over its links.
hand_page "$folder\\page01.vpg"
wait_page_shown "$E2E_TMP/before.png" 60
cmp -s "$E2E_TMP/damaged-page.vpg" "$(device_file "$page")" ||
    fail "the damaged skin's page file changed when the page was left"

# The default skin's bitmap cut short: the home screen starts all the same.
close_window "$home_title"
cut_bitmap "$default" || fail "could not cut default00.bmp short"
launch_home_screen
wait_window "$home_title" 60
wait_screen_steady "$E2E_TMP/no-default.png"
front_window "$home_title"
expect_eq "home screen windows with the default bitmap cut short" 1 "$(window_count "$home_title")"
close_window "$home_title"
for kept in "$E2E_TMP/pages"/page*.vpg; do
    [ -e "$kept" ] || continue
    cmp -s "$kept" "$(device_file "$folder\\$(basename "$kept")")" || fail "$(basename "$kept") changed"
done

# Everything back: the home screen shows page 1 as at the start.
put_back
wait_page_shown "$E2E_TMP/before.png" 60
