#!/usr/bin/env bash
# The device holds no link out of drive C:. Every boot makes a link of Wine's
# shell folders a plain folder of the device (what it led to stays on the host)
# and refuses to boot beside any other link out of the device, naming it; and
# Wine's own update of the prefix does not bring the links back. The links
# lead to a scratch host folder of the test's own, which must survive. The
# resets end every program of the device, so this test runs alone.
. "$(dirname "$0")/lib.sh"

drive=$(device_file '')
drive=${drive%/}
real_drive=$(realpath -- "$drive")

# Every link under drive C: that leads outside it, one a line.
links_out() {
    local link target
    while IFS= read -r -d '' link; do
        target=$(realpath -m -- "$link")
        case $target/ in "$real_drive"/*) ;; *) printf '%s -> %s\n' "${link#"$drive"}" "$target" ;; esac
    done < <(find "$drive" -type l -print0)
}

expect_eq "links out of the device after the suite's boot" "" "$(links_out)"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/velk-e2e-links.XXXXXX")
printf 'kept on the host' >"$scratch/keep.txt"
mkdir "$scratch/sub"
printf 'deeper' >"$scratch/sub/deep.txt"
snapshot() { (cd "$scratch" && find . -printf '%y %p %s\n' | LC_ALL=C sort && find . -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum); }
scratch_before=$(snapshot)

music=$(find "$drive/users" -mindepth 2 -maxdepth 2 -name Music -type d | head -n1)
[ -n "$music" ] || fail "no user's Music folder in the device"
rmdir -- "$music" || fail "$music is not empty"
on_failure sh -c 'rm -f -- "$1"; mkdir -p -- "$1"' sh "$music"
ln -s "$scratch" "$music"
on_failure rm -f -- "$drive/Nand Disk/elsewhere"

note "a shell folder that Wine linked to the host: the boot makes it a plain folder"
velk reset || fail "the device did not boot beside a link of Wine's shell folders"
[ -d "$music" ] && [ ! -L "$music" ] || fail "$music is not a plain folder after the boot"
expect_eq "links out of the device after the repair" "" "$(links_out)"
expect_eq "the scratch host folder after the repair" "$scratch_before" "$(snapshot)"

note "any other link out of the device: the boot refuses, naming it"
ln -s "$scratch" "$drive/Nand Disk/elsewhere"
if velk reset >"$E2E_TMP/refused.txt" 2>&1; then
    fail "the device booted beside a link out of it"
fi
grep -qF 'the device holds a link out of it: \Nand Disk\elsewhere' "$E2E_TMP/refused.txt" ||
    fail "the refusal does not name the link: $(cat "$E2E_TMP/refused.txt")"
[ -L "$drive/Nand Disk/elsewhere" ] || fail "the refused link was removed"
expect_eq "the scratch host folder after the refusal" "$scratch_before" "$(snapshot)"
rm -f -- "$drive/Nand Disk/elsewhere"

note "Wine's update of the prefix leaves the plain folders alone"
velk stop --keep-display || fail "the device did not stop"
on_failure velk reset
(cd / && env -u WINEDLLOVERRIDES -u DISPLAY WINEPREFIX="$(_e2e_prefix)" WINEARCH=win32 timeout 240 wineboot -u \
    >>"$E2E_TMP/wineboot.log" 2>&1 && WINEPREFIX="$(_e2e_prefix)" timeout 120 wineserver -w) ||
    fail "wineboot -u failed (see $E2E_TMP/wineboot.log)"
expect_eq "links out of the device after Wine's update" "" "$(links_out)"
velk reset || fail "the device did not boot again"
expect_eq "the scratch host folder at the end" "$scratch_before" "$(snapshot)"
rm -rf -- "$scratch"
