# shellcheck shell=bash
# Fuzzing of the parsers on the host (tools/fuzz): the skin descriptions, the
# page-set files, the device shell's shortcuts, a damaged PIM store and the
# calendar import, each a seeded run of so many cases (tools/fuzz/run.sh);
# the command fuzz. The targets build in build/host/fuzz with clang's
# libFuzzer and the sanitizers, the calendar import's fuzzer beside them in
# build/host/fuzz/pim.

fuzz_build=$build/host/fuzz
fuzz_targets=(skin page shortcut pimstore ics)
fuzz_default_cases=10000

cmd_fuzz() {
    [ $# -le 2 ] || fail "usage: ./velk fuzz [TARGET [CASES]]" "TARGET is one of: ${fuzz_targets[*]}"
    local targets=("${fuzz_targets[@]}") cases=$fuzz_default_cases seed=${VELK_FUZZ_SEED:-1}
    if [ $# -ge 1 ]; then
        [[ " ${fuzz_targets[*]} " == *" $1 "* ]] || fail "no fuzz target \"$1\"" "use one of: ${fuzz_targets[*]}"
        targets=("$1")
    fi
    if [ $# -eq 2 ]; then
        number_in "$2" 1 100000000 || fail "not a number of cases: $2" "give 1..100000000"
        cases=$2
    fi
    number_in "$seed" 0 4294967295 || fail "not a seed: $seed (VELK_FUZZ_SEED)" "give a number"
    ensure_packages
    # The device's build makes the demo pages, seeds of the page target.
    mkdir -p "$state"
    build_all >>"$log"
    locked "$state/build.lock" "" build_fuzz_targets || exit 1
    local target status=0
    for target in "${targets[@]}"; do
        "$root/tools/fuzz/run.sh" "$target" "$cases" "$seed" "$fuzz_build" || status=1
    done
    [ $status -eq 0 ] || fail "the fuzzing found faults (their inputs are in ${fuzz_build#"$root"/}/faults/)" \
        "run a target again to see the report: ./velk fuzz TARGET CASES"
}

# The short runs of every target, ctest tests of build/host/fuzz (part of
# ./velk test; the arguments choose among them as among the others).
run_fuzz_tests() {
    locked "$state/build.lock" "" build_fuzz_targets || exit 1
    say "running the parsers' short fuzzing runs (build/host/fuzz)"
    ctest --test-dir "$fuzz_build" --output-on-failure --no-tests=ignore -j"${VELK_TEST_JOBS:-2}" "$@"
}

# (Under the build lock.) The fuzz targets and the sanitized calendar tools
# built, and the seed corpora gathered.
build_fuzz_targets() {
    command -v clang++ >/dev/null || fail "the fuzz targets need clang" "run ./velk run once: it installs it"
    if [ ! -f "$fuzz_build/CMakeCache.txt" ] || [ ! -f "$fuzz_build/Makefile" ]; then
        say "configuring the fuzz targets in build/host/fuzz"
        cmake -S "$root/tools/fuzz" -B "$fuzz_build" -DCMAKE_CXX_COMPILER=clang++ >/dev/null ||
            fail "configuring the fuzz targets failed (see above)" "fix the error, or remove build/host/fuzz and run again"
    fi
    cmake --build "$fuzz_build" -j"$(nproc)" >/dev/null ||
        fail "building the fuzz targets failed (see above)" "fix them and run ./velk fuzz again"
    # The calendar import's own fuzzer, with AddressSanitizer and
    # UndefinedBehaviorSanitizer, and the store writer that makes the PIM seeds.
    if [ ! -f "$fuzz_build/pim/CMakeCache.txt" ] || [ ! -f "$fuzz_build/pim/Makefile" ]; then
        cmake -S "$root/tools/pim" -B "$fuzz_build/pim" -DVELK_PIM_SANITIZE=ON >/dev/null ||
            fail "configuring the sanitized calendar tools failed (see above)" "remove build/host/fuzz/pim and run again"
    fi
    cmake --build "$fuzz_build/pim" -j"$(nproc)" --target ics_fuzz velkpim >/dev/null ||
        fail "building the sanitized calendar tools failed (see above)" "fix them and run ./velk fuzz again"
    gather_fuzz_seeds
}

# The seed corpora, made anew each time from the shipped and test files:
# skin descriptions, the demo pages of the device's build, the start menu's
# shortcuts, and PIM stores written from the calendar fixtures.
gather_fuzz_seeds() {
    local seeds=$fuzz_build/seeds file n=0
    rm -rf "$seeds"
    mkdir -p "$seeds"/{skin,page,shortcut,pimstore}
    while IFS= read -r -d '' file; do
        n=$((n + 1))
        cp "$file" "$seeds/skin/$n-$(basename "$file")"
    done < <(find "$root/skins" -name '*.txt' -print0 | sort -z)
    while IFS= read -r -d '' file; do
        cp "$file" "$seeds/page/$(basename "$file")"
    done < <(find "$build/skins" -name '*.vpg' -print0 2>/dev/null | sort -z)
    n=0
    while IFS= read -r -d '' file; do
        n=$((n + 1))
        cp "$file" "$seeds/shortcut/$n.lnk"
    done < <(find "$root/resources" "$root/tests" -name '*.lnk' -print0 | sort -z)
    for file in "$root"/tests/pim/ics/*.ics "$root/device/demo-calendar.ics"; do
        "$fuzz_build/pim/velkpim" demo "$seeds/pimstore/$(basename "$file" .ics).dat" "$file" >/dev/null 2>&1
    done
    "$fuzz_build/pim/velkpim" clear "$seeds/pimstore/empty.dat" >/dev/null 2>&1
    # Inputs that once made a fault, kept so that every run tries them first.
    local target
    for target in skin page shortcut pimstore; do
        [ -d "$root/tools/fuzz/regressions/$target" ] && cp "$root/tools/fuzz/regressions/$target"/* "$seeds/$target/"
        [ -n "$(ls -A "$seeds/$target")" ] || fail "no seeds for the $target target in ${seeds#"$root"/}/$target"
    done
}
