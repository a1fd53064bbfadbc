#!/usr/bin/env bash
# run.sh TARGET CASES SEED BUILD: one seeded, repeatable fuzzing run of a
# target built in BUILD (build/host/fuzz), as ./velk fuzz and the tests run it.
#
# The libFuzzer targets (skin, page, shortcut, pimstore) start from their seed
# corpus (BUILD/seeds/TARGET, which ./velk fuzz gathers) and an empty working
# corpus each time, with -seed and -runs: the same seed and count run the same
# cases. libFuzzer stops at the first fault; its input is kept in
# BUILD/faults/TARGET/. The calendar import (ics) runs
# tests/pim/host/ics_fuzz built with the sanitizers, 1000 cases at a time
# (seeds SEED, SEED+1, ...), and counts every fault; their inputs are kept in
# BUILD/faults/ics/.
#
# Prints one line: "fuzz TARGET: N cases, F faults, T s (seed S)"; exit status
# 0 without faults, 1 with, 2 when the target cannot run.
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
[ $# -eq 4 ] || { echo "usage: run.sh TARGET CASES SEED BUILD" >&2; exit 2; }
target=$1 cases=$2 seed=$3 build=$4
[[ $cases =~ ^[0-9]+$ && $seed =~ ^[0-9]+$ ]] || { echo "run.sh: CASES and SEED are numbers" >&2; exit 2; }

# The longest input each libFuzzer target makes: a little beyond what its
# reader takes (a description's 64 KB are seen whole; a page of 40 records is
# 12388 bytes; a shortcut 1024; stores of the seeds' size and more).
case $target in
skin) max_len=65536 ;;
page) max_len=16384 ;;
shortcut) max_len=2048 ;;
pimstore) max_len=32768 ;;
ics) ;;
*) echo "run.sh: unknown target \"$target\" (skin, page, shortcut, pimstore, ics)" >&2; exit 2 ;;
esac

faults_dir=$build/faults/$target
mkdir -p "$faults_dir"
started=$SECONDS

if [ "$target" = ics ]; then
    program=$build/pim/ics_fuzz
    [ -x "$program" ] || { echo "run.sh: $program is not built" >&2; exit 2; }
    done_cases=0 faults=0 chunk_seed=$seed
    while [ "$done_cases" -lt "$cases" ]; do
        n=$((cases - done_cases < 1000 ? cases - done_cases : 1000))
        output=$("$program" "$root/tests/pim/ics" "$n" "$chunk_seed" --keep "$faults_dir")
        printf '%s\n' "$output" >&2
        summary=$(tail -n1 <<<"$output")
        found=$(sed -n 's/^[0-9]* cases (seed [0-9]*), \([0-9]*\) faults.*/\1/p' <<<"$summary")
        [ -n "$found" ] || { echo "run.sh: ics_fuzz said no summary (seed $chunk_seed)" >&2; exit 2; }
        done_cases=$((done_cases + n))
        faults=$((faults + found))
        chunk_seed=$((chunk_seed + 1))
        [ "$cases" -gt 1000 ] && echo "fuzz ics: $done_cases of $cases cases, $faults faults, $((SECONDS - started)) s" >&2
    done
    echo "fuzz ics: $done_cases cases, $faults faults, $((SECONDS - started)) s (seed $seed)"
    [ "$faults" -eq 0 ]
    exit
fi

program=$build/${target}_fuzz
seeds=$build/seeds/$target
[ -x "$program" ] || { echo "run.sh: $program is not built" >&2; exit 2; }
[ -d "$seeds" ] || { echo "run.sh: no seed corpus $seeds (./velk fuzz gathers it)" >&2; exit 2; }
work=$build/run/$target
rm -rf "$work"
mkdir -p "$work"
log=$build/run/$target.log
# One process, nothing that depends on the machine's speed but the per-case
# limit (a case that takes 10 s is a fault: a hang). The same seed gives the
# same cases only at the same addresses: libFuzzer's mutations take values
# that the code compared, pointers among them. So address randomisation is
# off for the run (setarch -R), and the working corpus is not read back while
# it grows (-reload=0), which libFuzzer does by the clock. Inputs may reach
# max_len from the first case (-len_control=0), so that short runs try long
# files too.
same_addresses=(setarch "$(uname -m)" -R)
"${same_addresses[@]}" true 2>/dev/null || {
    echo "run.sh: setarch -R is refused here: the run is not repeatable case for case" >&2
    same_addresses=()
}
"${same_addresses[@]}" "$program" -seed="$seed" -runs="$cases" -max_len="$max_len" -timeout=10 \
    -rss_limit_mb=2560 -reload=0 -len_control=0 -print_final_stats=1 -artifact_prefix="$faults_dir/" "$work" "$seeds" >"$log" 2>&1
status=$?
ran=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n1)
faults=0
if [ $status -ne 0 ]; then
    faults=1
    grep -E '^==[0-9]+==ERROR|^SUMMARY|fuzz check failed|runtime error|^artifact_prefix|Test unit written' "$log" >&2
    echo "run.sh: the whole output is in $log" >&2
fi
echo "fuzz $target: ${ran:-0} cases, $faults faults, $((SECONDS - started)) s (seed $seed)"
[ $status -eq 0 ] || exit 1
