# shellcheck shell=bash
# The device itself: the Wine prefix, made, repaired and kept set up (locale,
# fonts, registry defaults, no link out of it), its programs stopped, and
# devwin, velk's tool inside it.

# Bumped when the way a device is set up changes, so that older devices are repaired.
device_layout=2

# ---------------------------------------------------------------- the device's locale

# Code page 1251 for the device's programs, English texts (device/locale.sh).
# Once made, every command of velk runs the device's programs in it.
# shellcheck source=device/locale.sh
. "$root/device/locale.sh"
device_locale_dir=$state/locale
device_locale_ready "$device_locale_dir" && use_device_locale "$device_locale_dir"

# Makes the device's locale when it is missing and takes it.
prepare_device_locale() {
    if ! device_locale_ready "$device_locale_dir"; then
        say "making the device's locale (code page 1251, English texts) in ${device_locale_dir#"$root"/}"
        mkdir -p "$state"
        make_device_locale "$device_locale_dir" >>"$log" 2>&1 ||
            fail "could not make the device's locale (localedef, see $log)" \
                "install Debian's locales package (./velk run does), then run again"
    fi
    use_device_locale "$device_locale_dir"
}

# The device's programs see code page 1251 as their ANSI code page, or the
# device does not boot.
check_device_codepage() {
    local page
    page=$(devwin codepage | tr -d '\r')
    [ "$page" = 1251 ] || fail "the device's programs run in code page ${page:-(none reported)}, not 1251 (see $log)" \
        "remove ${device_locale_dir#"$root"/} and run ./velk run again"
}

# ---------------------------------------------------------------- the device's programs

# velk's own tool in the device (device/programs/devwin): windows, hard icons,
# the code page ...
devwin() { run_in_device 'C:\windows\devwin.exe' "$@" 2>>"$log"; }

# Ends every program of the device (Wine's server with it). The screen stays.
stop_programs() {
    [ -d "$prefix" ] || return 0
    in_device wineserver -k >/dev/null 2>&1
    in_device timeout 30 wineserver -w >/dev/null 2>&1
    return 0
}

# ---------------------------------------------------------------- set-up

wine_fonts_dir() {
    local d
    for d in /usr/share/wine/fonts /usr/lib/wine/fonts /usr/share/wine/wine/fonts; do
        [ -f "$d/marlett.ttf" ] && { echo "$d"; return 0; }
    done
    return 1
}

# What a new or repaired device gets besides Wine's own set-up: the fonts that
# Wine ships (its caption buttons need Marlett in the prefix's Fonts folder, or
# a close box draws the letter "r") and the registry defaults.
set_up_device() {
    local fonts
    if fonts=$(wine_fonts_dir); then
        mkdir -p "$prefix/drive_c/windows/Fonts"
        cp -n "$fonts"/*.ttf "$prefix/drive_c/windows/Fonts/" 2>/dev/null
    fi
    import_registry
}

registry_defaults=$root/device/device.reg

# Imports the registry defaults. With "keep", what the device's programs have
# set since (the device shell's keys that shellpick and buttons write, the
# owner) is put back over the defaults afterwards.
user_keys=('HKEY_LOCAL_MACHINE\SOFTWARE\Casio' 'HKEY_CURRENT_USER\ControlPanel')
import_registry() {
    local reg saved=() key n=0
    reg=$(winepath_of "$registry_defaults" 2>/dev/null)
    [ -n "$reg" ] || fail "cannot name device/device.reg for Wine" "run ./velk again; if it repeats, remove $prefix"
    if [ "${1:-}" = keep ]; then
        for key in "${user_keys[@]}"; do
            n=$((n + 1))
            if wine_quiet regedit /E "C:\\velk-kept-$n.reg" "$key" && [ -s "$prefix/drive_c/velk-kept-$n.reg" ]; then
                saved+=("C:\\velk-kept-$n.reg")
            fi
        done
    fi
    wine_quiet regedit /S "$reg" || fail "importing device/device.reg failed (see $log)" \
        "check the file's syntax, then run ./velk again"
    for key in "${saved[@]}"; do
        wine_quiet regedit /S "$key"
    done
    rm -f "$prefix"/drive_c/velk-kept-*.reg
    # The desktop settings hold only for desktops made after the import.
    stop_programs
    registry_defaults_sum >"$prefix/.velk-registry"
}

# The check sum of the registry defaults, kept in the device by the import.
registry_defaults_sum() { sha1sum "$registry_defaults" | cut -d' ' -f1; }

# ---------------------------------------------------------------- no link out of the device

# Wine links the shell folders of a new prefix (and those missing when it
# updates one) to the host user's home: deleting through such a link deletes
# the host's files. On the device they are plain folders of the device; Wine
# leaves a folder that is there alone when it updates the prefix.
is_wine_shell_folder() {
    [[ $1 =~ ^users/[^/]+/(Desktop|Documents|Downloads|Music|Pictures|Videos|AppData/Roaming/Microsoft/Windows/Templates)$ ]]
}

# The device holds no link that leads out of drive C:. Wine's shell-folder
# links become plain folders (what they led to stays on the host, untouched);
# any other such link stops here with its name.
check_device_links() {
    local drive link target rel
    drive=$(realpath -- "$prefix/drive_c") || fail "the device has no drive C: ($prefix/drive_c)" "remove $prefix and run ./velk again"
    while IFS= read -r -d '' link; do
        target=$(realpath -m -- "$link")
        case $target/ in "$drive"/*) continue ;; esac
        rel=${link#"$prefix/drive_c/"}
        if is_wine_shell_folder "$rel"; then
            # rm without -r removes the link itself, never what it leads to.
            rm -f -- "$link" && mkdir -- "$link" ||
                fail "could not make \\${rel//\//\\} a plain folder of the device" "remove the link $link by hand, then run ./velk again"
            echo "velk: \\${rel//\//\\} was Wine's link to $target, now a plain folder of the device" >>"$log"
        else
            fail "the device holds a link out of it: \\${rel//\//\\} -> $target" "remove the link (rm '$link'), then run ./velk again"
        fi
    done < <(find "$prefix/drive_c" -type l -print0 2>/dev/null)
}

# ---------------------------------------------------------------- making the device

# Wine's own set-up of the prefix. It runs with all of Wine's libraries: with
# the HTML engine turned off it leaves the file classes (".exe", ".dll" ...)
# unregistered, and the shell then finds no program icons. No display, so that
# no installer dialog can show.
init_prefix() {
    env -u WINEDLLOVERRIDES -u DISPLAY WINEPREFIX="$prefix" wineboot "$@"
}

create_device() {
    say "creating the device in ${prefix#"$root"/} (once, about 20 s)"
    rm -rf "$prefix"
    mkdir -p "$prefix"
    if ! (init_prefix -i >>"$log" 2>&1) || ! in_device timeout 120 wineserver -w ||
        [ ! -f "$prefix/system.reg" ]; then
        stop_programs
        rm -rf "$prefix"
        fail "creating the device failed (wineboot, see $log)" "run ./velk again"
    fi
    set_up_device
    check_device_links
    echo "$device_layout" >"$stamp"
}

# The folders where the user's files live: a device made anew keeps them.
user_folders=("Nand Disk" "Storage Card")

# Makes the device again, keeping the user's folders.
remake_device() {
    say "making the device anew (made by an older velk); \\Nand Disk and \\Storage Card are kept"
    stop_programs
    local keep="$state/$name-kept"
    rm -rf "$keep"
    mkdir -p "$keep"
    local folder
    for folder in "${user_folders[@]}"; do
        [ -d "$prefix/drive_c/$folder" ] && mv "$prefix/drive_c/$folder" "$keep/"
    done
    create_device
    for folder in "${user_folders[@]}"; do
        if [ -d "$keep/$folder" ]; then
            rm -rf "${prefix:?}/drive_c/$folder"
            mv "$keep/$folder" "$prefix/drive_c/"
        fi
    done
    rmdir "$keep" 2>/dev/null
}

# A device whose making was cut short (no stamp) is made again; one made by an
# older velk, or whose registry defaults changed, is set up again in place.
# Each time, the device's links are checked.
ensure_device() {
    ensure_device_set_up
    check_device_links
}

ensure_device_set_up() {
    prepare_device_locale
    if [ ! -f "$stamp" ] || [ ! -f "$prefix/system.reg" ] || [ ! -d "$prefix/drive_c/windows" ]; then
        stop_programs
        create_device
        return
    fi
    if [ "$(cat "$stamp")" != "$device_layout" ]; then
        if [ "$(cat "$stamp")" = 1 ]; then
            # Made without the file classes, which wineboot cannot add later: the
            # device is made anew around the user's folders.
            remake_device
            return
        fi
        say "repairing the device (made by an older velk)"
        stop_programs
        set_up_device
        echo "$device_layout" >"$stamp"
    elif [ "$(cat "$prefix/.velk-registry" 2>/dev/null)" != "$(registry_defaults_sum)" ]; then
        say "device/device.reg changed: importing the registry defaults again (the device's own settings stay)"
        stop_programs
        import_registry keep
    fi
}
