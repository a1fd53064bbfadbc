# shellcheck shell=bash
# Skin descriptions read and pages drawn as the home screen does: skintool.exe
# (tools/skin) on the device; the command skin.

# A file named on the host ("skins/x00.txt") or in the device ("\Nand Disk\x.txt")
# as the device's programs name it.
device_file_of() {
    case $1 in
    \\* | [A-Za-z]:\\*) wine_path_of "$1" ;;
    *)
        [ -e "$1" ] || [ -e "$(dirname -- "$1")" ] || return 1
        local full
        full=$(realpath -m -- "$1")
        winepath_of "$full" 2>/dev/null
        ;;
    esac
}

cmd_skin() {
    local what=${1:-}
    [ $# -gt 0 ] && shift
    local hotspots=()
    local args=()
    local a
    for a in "$@"; do
        if [ "$a" = --hotspots ]; then hotspots=(--hotspots); else args+=("$a"); fi
    done
    case $what in
    check) [ ${#args[@]} -eq 1 ] || fail "usage: ./velk skin check FILE.txt" ;;
    render)
        [ ${#args[@]} -eq 2 ] || [ ${#args[@]} -eq 3 ] ||
            fail "usage: ./velk skin render FILE.txt [PAGE.vpg] OUT.png [--hotspots]"
        case ${args[-1]} in *.png | *.PNG) ;; *) fail "the picture's file name must end in .png: ${args[-1]}" ;; esac
        ;;
    *) fail "usage: ./velk skin check FILE.txt | skin render FILE.txt [PAGE.vpg] OUT.png [--hotspots]" ;;
    esac
    [ -f "$stamp" ] || fail "there is no ${name//-/ } yet" "make it with ./velk run"
    build_all >>"$log"
    [ -f "$root/build/bin/skintool.exe" ] || fail "skintool.exe was not built" "see the build's messages above"
    device_display=$(ensure_display) || exit 1
    local description
    description=$(device_file_of "${args[0]}") || fail "no such file: ${args[0]}"
    local tool
    tool=$(winepath_of "$root/build/bin/skintool.exe")
    if [ "$what" = check ]; then
        run_in_device "$tool" check "$description" 2>>"$log"
        return
    fi
    local out=${args[-1]} picture page=()
    if [ ${#args[@]} -eq 3 ]; then
        page=("$(device_file_of "${args[1]}")") || fail "no such file: ${args[1]}"
    fi
    picture=$(mktemp "${TMPDIR:-/tmp}/velk-render.XXXXXX.bmp")
    local status=0
    run_in_device "$tool" render "$description" "${page[@]}" \
        "$(winepath_of "$picture")" "${hotspots[@]}" 2>&1 | tee -a "$log" >&2 || status=1
    if [ $status != 0 ] || [ ! -s "$picture" ]; then
        rm -f "$picture"
        fail "the page could not be drawn (see above)"
    fi
    convert "$picture" "png:$out.velk-tmp" && mv -f "$out.velk-tmp" "$out" || {
        rm -f "$picture" "$out.velk-tmp"
        fail "could not write $out" "check the folder exists and is writable"
    }
    rm -f "$picture"
}
