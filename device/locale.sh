# shellcheck shell=bash
# The device's locale, in which every Wine process of the device runs; read by
# velk and cmake/on-device.
#
# The device is a Russian pocket computer with English system texts. Wine takes
# a process's ANSI code page from the locale of its character types
# (LC_CTYPE ru_RU.UTF-8: code page 1251, while the host's file names stay
# UTF-8) and the language of its own texts, its formats and its sorting from
# the locale of messages (LC_MESSAGES en_US.UTF-8); everything else of the
# host's tools stays C.UTF-8. A locale that the C library cannot load makes
# the whole setting fall back to "C" (code page 1252, host file names in
# ASCII), so neither is taken from the host's installed locales: both are
# compiled from the sources of Debian's locales package into a folder of
# velk's own, which LOCPATH names.

device_locales=(ru_RU en_US)

# Whether the folder holds both compiled locales.
device_locale_ready() {
    local name
    for name in "${device_locales[@]}"; do
        [ -f "$1/$name.UTF-8/LC_CTYPE" ] && [ -f "$1/$name.UTF-8/LC_MESSAGES/SYS_LC_MESSAGES" ] || return 1
    done
}

# Compiles both locales into the folder (a few seconds); what is made halfway
# never counts as made.
make_device_locale() {
    local folder=$1 work name
    mkdir -p "$folder" || return 1
    work=$(mktemp -d "$folder/.making.XXXXXX") || return 1
    for name in "${device_locales[@]}"; do
        if ! localedef -i "$name" -f UTF-8 "$work/$name.UTF-8"; then
            rm -rf "$work"
            return 1
        fi
    done
    for name in "${device_locales[@]}"; do
        rm -rf "${folder:?}/$name.UTF-8"
        mv "$work/$name.UTF-8" "$folder/" || { rm -rf "$work"; return 1; }
    done
    rmdir "$work"
}

# The device's locale for every program this shell starts, once the folder is
# ready. The shell itself cannot take it (its C library read LOCPATH when the
# shell started) and would warn that it keeps its own; the programs it starts
# get LOCPATH with the rest.
use_device_locale() {
    export LOCPATH=$1
    unset LC_ALL
    { export LANG=C.UTF-8 LC_CTYPE=ru_RU.UTF-8 LC_MESSAGES=en_US.UTF-8; } 2>/dev/null
}
