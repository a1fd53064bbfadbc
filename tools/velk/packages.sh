# shellcheck shell=bash
# The Debian packages that velk, the build and the device need: installed when
# missing (./velk run, test and bench), through sudo when not root.

# clang with its libFuzzer and sanitizer runtimes and the 32-bit C++ library:
# the parsers' fuzz targets (./velk fuzz), some of them built 32-bit as on the device.
packages=(cmake g++-mingw-w64-i686 wine wine32:i386 xvfb xdotool imagemagick googletest g++ libical-dev tzdata python3 locales
    clang libclang-rt-14-dev lib32stdc++-12-dev libc6-dev-i386)

missing_packages() {
    local p
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${db:Status-Status}\n' "$p" 2>/dev/null | grep -qx installed || echo "$p"
    done
}

ensure_packages() {
    command -v dpkg-query >/dev/null || fail "this machine has no dpkg: velk needs Debian (bookworm)" \
        "install by hand: ${packages[*]}"
    local missing
    missing=$(missing_packages | xargs)
    [ -z "$missing" ] && return 0
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null && { sudo -n true 2>/dev/null || [ -t 0 ]; }; then
            sudo=(sudo)
        else
            fail "missing packages: $missing, and no root rights to install them" \
                "run as root: dpkg --add-architecture i386 && apt-get update && apt-get install $missing"
        fi
    fi
    say "installing $missing"
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        "${sudo[@]}" dpkg --add-architecture i386 || fail "dpkg --add-architecture i386 failed"
    fi
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q ||
        fail "apt-get update failed (see above)" "check the network and the apt sources, then run again"
    # shellcheck disable=SC2086
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q $missing ||
        fail "apt-get install failed (see above)" "fix the package problem, then run ./velk again"
    missing=$(missing_packages | xargs)
    [ -z "$missing" ] || fail "still missing after apt-get: $missing"
}
