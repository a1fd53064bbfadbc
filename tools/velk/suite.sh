# shellcheck shell=bash
# The test suite and the benchmarks, run on the test device: the commands test
# and bench. Both install what is missing, build, set the test device up under
# its lock and hand it over; the test programs and benchmarks run on a screen
# of their own (cmake/on-device).

# on_test_device_alone BUSY FUNCTION [ARGUMENTS]: FUNCTION, for the test
# device, as the one run of the suite or the benchmarks (a second one would
# set the test device back under the first one's tests); BUSY says what when
# another has held it for an hour.
on_test_device_alone() {
    local busy=$1 status=0
    shift
    select_device test
    ensure_packages
    locked "$state/$name.suite.lock" 3600 "$@" || status=$?
    [ $status -ne 75 ] || fail "$busy" "wait for it, or end it"
    return $status
}

# with_test_screen COMMAND [ARGUMENTS]: a command that runs programs on the test
# device (through cmake/on-device) on the test programs' screen.
with_test_screen() {
    VELK_TEST_PREFIX=$prefix DISPLAY=$(cat "$tests_display_file") "$@"
}

# Wine's server and the services of the first program outlive that program
# and keep its output open: started by a test program, they would make ctest
# wait for that test until the whole suite ends. So the test device's session
# is started here, its output in the log, and kept up (wineserver -p) until
# the suite's end stops the device.
start_test_session() {
    stop_programs
    # It puts itself in the background once it takes connections.
    (cd / && in_device wineserver -p </dev/null >>"$log" 2>&1)
    (cd "$prefix/drive_c" && in_device setsid wine cmd /c exit </dev/null >>"$log" 2>&1) ||
        fail "the test device's programs do not start (see $log)" "run ./velk test again"
}

# The test device: always on an X server of its own, set back to the installed
# state, and the whole suite (or what the ctest arguments choose) run through
# ctest against it.
cmd_test() { on_test_device_alone "another ./velk test has run for an hour" run_suite "$@"; }

run_suite() {
    build_all
    build_host
    # The host tools' own tests run natively; their result counts too.
    local host_status=0
    say "running the host tests (build/host/pim)"
    ctest --test-dir "$host_build" --output-on-failure --no-tests=ignore -j"${VELK_TEST_JOBS:-2}" "$@" ||
        host_status=1
    run_fuzz_tests "$@" || host_status=1
    with_device_lock reset_test_device || exit 1
    # The tests boot and stop the device themselves; it stops when the suite ends.
    # shellcheck disable=SC2064
    trap "VELK_DEVICE=test '$root/velk' stop >/dev/null 2>&1" EXIT
    say "running the tests on the test device (screen $(recorded_display), test programs on $(cat "$tests_display_file"))"
    # The in-process tests first, two at a time; then the end-to-end runs on
    # their own, so that no program a test starts meets the device's screen
    # while it boots.
    # The velk that the tests run addresses the test device.
    export VELK_DEVICE=test
    local status=0
    with_test_screen ctest --test-dir "$build" --output-on-failure -j"${VELK_TEST_JOBS:-2}" --timeout 600 --no-tests=ignore \
        -LE e2e "$@" || status=$?
    with_test_screen \
        ctest --test-dir "$build" --output-on-failure --timeout 600 --no-tests=ignore -L e2e "$@" ||
        status=$?
    [ "$status" -eq 0 ] || return "$status"
    return $host_status
}

# (Under the device's lock.) The test device back in its installed state, on
# its own screen, and the test programs' screen beside it.
reset_test_device() {
    stop_programs
    stop_display
    device_display=$(ensure_display) || exit 1
    # The test programs run on a desktop of their own on a second X server
    # (cmake/on-device), so that they and the end-to-end scripts, which use
    # the device's screen, never see or cover each other's windows.
    start_xvfb "$tests_display_file" "$tests_xvfb_file"
    # The device's own folders and registry come back to their installed state
    # (rm never follows a link that a test left there).
    rm -rf "$prefix/drive_c/Program Disk" "$prefix/drive_c/Nand Disk" "$prefix/drive_c/Storage Card"
    ensure_device
    # The test device's calendar starts empty (no demo calendar): what the
    # widgets show must not depend on the time of day the suite runs at.
    rm -f "$(pim_store)" "$(pim_store)".new "$(pim_store)".host-*
    import_registry
    install_into_device
    start_test_session
}

# The benchmarks: built, then run on the test device as the test programs are
# (cmake/on-device), never at the same time as a test run. The arguments go to
# the benchmark program.
cmd_bench() { on_test_device_alone "a ./velk test or bench has run for an hour" run_benchmarks "$@"; }

run_benchmarks() {
    build_all
    local own_display
    own_display=$(with_device_lock ready_bench_device) || exit 1
    say "running the benchmarks on the test device (they take about half a minute)"
    local status=0
    with_test_screen "$root/cmake/on-device" "$build/bin/pim_bench.exe" "$@" || status=$?
    # An X server started here goes again, with the device's programs unless
    # the test device was booted meanwhile on its own screen.
    if [ -n "$own_display" ]; then
        device_running || stop_programs
        stop_xvfb "$tests_display_file" "$tests_xvfb_file"
    fi
    [ "$status" -eq 0 ] || fail "the benchmarks failed (exit status $status, see above)"
}

# (Under the device's lock.) The test device set up, and the test programs'
# screen started unless there is one; prints "own" when it was started here.
ready_bench_device() {
    ensure_device >&2
    if ! usable_display_in "$tests_display_file" >/dev/null; then
        start_xvfb "$tests_display_file" "$tests_xvfb_file" >&2
        echo own
    fi
}
