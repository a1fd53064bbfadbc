#!/usr/bin/env bash
# assign reads back everything it saves, as a reader of the page-file format
# outside the device sees it. The shared item file (page 0 of the dialog)
# loaded and saved unchanged keeps its header and its ten records byte for
# byte, the empty ones between the links included, since the records belong
# to the shared hot spots by their place. Page 3 written with 40 links (as
# earlier saves did) keeps all 40 after a load and a save; adding a 41st is
# refused with a message box that lies within the screen. The page files are
# put back afterwards.
. "$(dirname "$0")/lib.sh"

folder=$(home_folder)
page="$folder\\page01.vpg"
shared=$(device_file "$folder\\page00.vpg")
page3=$(device_file "$folder\\page03.vpg")
[ -f "$page3" ] || fail "the test device has no page03.vpg"

# Page files as Python's struct reads them: make the two files, and compare
# a saved file with the one made, record by record.
records() {
    python3 - "$@" <<'EOF'
import struct, sys

def field(text, size, fill):
    raw = text.encode('utf-16-le')[:size]
    if len(raw) < size:
        raw += b'\0\0'
        # Bytes after the terminator mean nothing, but they are kept.
        raw += bytes((fill + i) % 256 if fill else 0 for i in range(size - len(raw)))
    return raw[:size]

def make_shared(out):
    data = bytes(range(1, 41))
    for i in range(10):
        empty = i in (1, 2, 5, 7)
        target = '' if empty else '\\Program Disk\\shared%d.exe' % i
        data += field(target, 240, 0x30 + i) + field('старая %d' % i if empty else 'S%d' % i, 60, 0x60 + i)
    open(out, 'wb').write(data + b'\x55' * 600)  # records an older save left behind

def make_page(source, out):
    data = open(source, 'rb').read()[:308]
    for i in range(40):
        data += struct.pack('<h', 1) + field('\\Program Disk\\t%02d.exe' % i, 240, 0) + field('t%02d' % i, 60, 0)
    open(out, 'wb').write(data + bytes(302))  # an empty record, dropped by the save

def compare(kind, made, saved):
    made, saved = open(made, 'rb').read(), open(saved, 'rb').read()
    if kind == 'shared':
        start, size, count, made = 40, 300, 10, made[:40 + 3000]
    else:
        start, size, count, made = 308, 302, 40, made[:308 + 40 * 302]
    bad = []
    if saved[:start] != made[:start]:
        bad.append('the header changed')
    for i in range(count):
        a, b = made[start + size * i:start + size * (i + 1)], saved[start + size * i:start + size * (i + 1)]
        if a != b:
            text = lambda r: r[size - 300:size - 60].decode('utf-16-le', 'replace').split('\0')[0][:40]
            bad.append('record %d differs: target made "%s", saved %s' % (i, text(a), '"%s"' % text(b) if b else 'none'))
    if len(saved) != len(made):
        bad.append('%d bytes saved, %d expected' % (len(saved), len(made)))
    print('\n'.join(bad))
    sys.exit(1 if bad else 0)

{'shared': make_shared, 'page': make_page, 'compare': compare}[sys.argv[1]](*sys.argv[2:])
EOF
}

# A save writes the file anew: it ends earlier than the one made, which has records behind.
size_is_not() { [ "$(stat -c %s "$1")" -ne "$2" ]; }
combo_is() { [ "$(window_children "Связи" | awk -F'\t' '$2 == "ComboBox" { print $3; exit }')" = "$1" ]; }
combo_open() { window_list | awk -F'\t' '$3 == 1 && $5 == "ComboLBox"' | grep -q .; }
# Opens the page box and moves to the entry with the keys given; Return takes it.
choose_page() {
    local name=$1 key
    shift
    read -r l t r b < <(window_children "Связи" | awk -F'\t' '$2 == "ComboBox" { print $1; exit }')
    [ -n "${b:-}" ] || fail "the page box was not found"
    velk tap $(((l + r) / 2)) $(((t + b) / 2)) || fail "could not open the page box"
    wait_for 30 "the page box's list to open" combo_open
    for key in "$@" Return; do velk key "$key" || fail "could not press $key in the page box"; done
    wait_for 30 "the page box to show \"$name\"" combo_is "$name"
}

keep_pages
put_back_closes assign "$home_caption" "Связи"
on_failure put_back

records shared "$E2E_TMP/shared.vpg" || fail "could not make the shared item file"
records page "$page3" "$E2E_TMP/page03.vpg" || fail "could not make page 3"
cp "$E2E_TMP/shared.vpg" "$shared" && cp "$E2E_TMP/page03.vpg" "$page3" || fail "could not put the page files in place"

open_assign "$page"

# Page 0, saved as it was loaded: the older records behind the ten go, nothing else changes.
choose_page "0 (Global)" Home
tap_child "Связи" Button "Сохр."
wait_for 30 "page00.vpg to be saved" size_is_not "$shared" "$(stat -c %s "$E2E_TMP/shared.vpg")"
diff=$(records compare shared "$E2E_TMP/shared.vpg" "$shared") || fail "page00.vpg after the save: $diff"

# Page 3 with its 40 links, saved: all 40 are there, the empty record after them is not.
choose_page "3 (Utilities)" Down Down Down
tap_child "Связи" Button "Сохр."
wait_for 30 "page03.vpg to be saved" size_is_not "$page3" "$(stat -c %s "$E2E_TMP/page03.vpg")"
diff=$(records compare page "$E2E_TMP/page03.vpg" "$page3") || fail "page03.vpg after the save: $diff"

# A program added to the full page: refused, with a message inside the screen.
read -r l t _ _ < <(window_children "Связи" | awk -F'\t' '$2 == "ListBox" { print $1; exit }')
[ -n "${l:-}" ] || fail "the program list was not found"
velk tap $((l + 10)) $((t + 5)) || fail "could not tap the program list"
tap_child "Связи" Button "Доб."
wait_window assign 30
expect_eq "the refusal" 'Page 3 is full: 30 links at most.\nRemove a link to add another.' \
    "$(window_children assign | awk -F'\t' '$2 == "Static" && $3 != "" { print $3; exit }')"
read -r left top right bottom <<<"$(window_rect assign)"
[ "$left" -ge 0 ] && [ "$right" -le 240 ] && [ "$top" -ge 0 ] && [ "$bottom" -le 294 ] ||
    fail "the message box lies at $left $top $right $bottom, outside the 240 x 294 work area"
velk key Return || fail "could not press Return on the message box"
wait_window_gone assign 30
# Saved once more: still the 40 links.
saved_at=$(stat -c %y "$page3")
saved_again() { [ "$(stat -c %y "$page3")" != "$saved_at" ]; }
tap_child "Связи" Button "Сохр."
wait_for 30 "page03.vpg to be saved again" saved_again
diff=$(records compare page "$E2E_TMP/page03.vpg" "$page3") || fail "page03.vpg after the refusal: $diff"

velk key Escape || fail "could not press Escape"
wait_window_gone "Связи"

put_back
