# shellcheck shell=bash
# The builds: the device's programs (the cross build in build/) and the host's
# own tools (tools/pim: the calendar import, a native build in build/host/pim),
# one build at a time; and the installation into the device.

# The host tools write the device's store file directly, converting times with
# the device's zone (TZ, exported in common.sh).
host_build=$build/host/pim
pim_tool=$host_build/velkpim

build_all() { locked "$state/build.lock" "" build_device_programs || exit 1; }

build_host() { locked "$state/build.lock" "" build_host_tools || exit 1; }

build_device_programs() {
    if [ ! -f "$build/CMakeCache.txt" ] || ! grep -q '^CMAKE_TOOLCHAIN_FILE' "$build/CMakeCache.txt"; then
        say "configuring the build in build/"
        cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" ||
            fail "configuring failed (see above)" "fix the error, or remove build/ and run again"
    fi
    say "building"
    cmake --build "$build" -j"$(nproc)" ||
        fail "the build failed (errors above)" "fix them and run ./velk again"
}

build_host_tools() {
    # A configure cut short leaves a cache without build files.
    if [ ! -f "$host_build/CMakeCache.txt" ] || [ ! -f "$host_build/Makefile" ]; then
        command -v g++ >/dev/null && [ -f /usr/include/libical/ical.h ] ||
            fail "the host's calendar tools need g++ and libical-dev" "run ./velk run once: it installs them"
        say "configuring the host tools in build/host/pim"
        cmake -S "$root/tools/pim" -B "$host_build" ||
            fail "configuring the host tools failed (see above)" "fix the error, or remove build/host and run again"
    fi
    cmake --build "$host_build" -j"$(nproc)" ||
        fail "building the host tools failed (errors above)" "fix them and run ./velk again"
}

install_into_device() {
    cmake --install "$build" --prefix "$prefix/drive_c" >>"$log" 2>&1 ||
        fail "installing into the device failed (see $log)" "run ./velk again after a successful build"
}
