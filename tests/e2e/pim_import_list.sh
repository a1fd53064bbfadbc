#!/usr/bin/env bash
# A calendar imported with velk pim import, then read back with velk pim list
# DAY: pimday.exe on the test device asks the home screen's own reader, so the
# days show what the home screen's widgets and PIM window would (zones
# converted, repetitions expanded, instances left out). Then the demo calendar
# goes only into a device without a calendar, and fills the next week.
. "$(dirname "$0")/lib.sh"

store=$(device_file "$(pim_store)")
keep_files "$(pim_store)"
on_failure put_back
rm -f "$store"

cat >"$E2E_TMP/calendar.ics" <<'ICS'
BEGIN:VCALENDAR
VERSION:2.0
PRODID:-//velk e2e//EN
BEGIN:VEVENT
UID:dentist@e2e
SUMMARY:Dentist
LOCATION:Clinic
DTSTART:20310312T101500
DURATION:PT45M
END:VEVENT
BEGIN:VEVENT
UID:holiday@e2e
SUMMARY:Holiday
DTSTART;VALUE=DATE:20310312
END:VEVENT
BEGIN:VEVENT
UID:standup@e2e
SUMMARY:Stand-up
DTSTART:20310303T060000Z
DURATION:PT15M
RRULE:FREQ=WEEKLY;BYDAY=MO,WE
EXDATE:20310312T060000Z
END:VEVENT
BEGIN:VEVENT
UID:medicine@e2e
SUMMARY:Medicine
DTSTART:20310303T080000
RRULE:FREQ=HOURLY;INTERVAL=4
END:VEVENT
BEGIN:VTODO
UID:milk@e2e
SUMMARY:Buy milk
PRIORITY:1
END:VTODO
END:VCALENDAR
ICS

velk pim import "$E2E_TMP/calendar.ics" >"$E2E_TMP/import.out" 2>"$E2E_TMP/import.err"
status=$?
expect_eq "import exit status (one entry refused)" 1 "$status"
[ -f "$store" ] || fail "the import wrote no $store"
expect_eq "import summary" "3 appointments, 1 to-do imported, 1 refused" "$(cat "$E2E_TMP/import.out")"
grep -q 'refused "Medicine" (UID medicine@e2e)' "$E2E_TMP/import.err" ||
    fail "the refused entry is not named: $(cat "$E2E_TMP/import.err")"

# The stand-up is at 06:00 UTC: the device's clock (TZ, as velk gives it to
# the device) shows it at the same local time as the host's.
standup=$(date -d '2031-03-03T06:00:00Z' +%H:%M)
day() { velk pim list "$1" | tr -d '\r'; }

wednesday=$(day 2031-03-12)
note "$wednesday"
expect_eq "the day's heading" "2031-03-12 Wed: 2 appointments" "$(head -n1 <<<"$wednesday")"
grep -qxF "  all day        Holiday" <<<"$wednesday" || fail "the all-day event is missing on 2031-03-12"
grep -qxF "  10:15   45 min  Dentist  [Clinic]" <<<"$wednesday" || fail "the dentist is missing on 2031-03-12"
grep -q "Stand-up" <<<"$wednesday" && fail "the stand-up left out on 2031-03-12 is shown"
grep -qxF "  [ ] high  Buy milk" <<<"$wednesday" || fail "the to-do item is missing"
for monday in 2031-03-10 2031-03-17 2032-01-05; do
    grep -qxF "  $standup   15 min  Stand-up" <<<"$(day "$monday")" || fail "no stand-up at $standup on $monday"
done
expect_eq "a Tuesday" "2031-03-11 Tue: 0 appointments" "$(day 2031-03-11 | head -n1)"
velk pim list 2031-02-30 >/dev/null 2>"$E2E_TMP/bad-day.err" && fail "2031-02-30 was taken for a day"
grep -q "no such day" "$E2E_TMP/bad-day.err" || fail "no message for 2031-02-30: $(cat "$E2E_TMP/bad-day.err")"

velk pim clear >/dev/null || fail "velk pim clear failed"
expect_eq "after clearing" "2031-03-12 Wed: 0 appointments" "$(day 2031-03-12 | head -n1)"

# The demo calendar only into a device without one; then every day of the
# coming week has appointments.
velk pim demo >"$E2E_TMP/demo.out" || fail "velk pim demo failed"
grep -q "already has a calendar" "$E2E_TMP/demo.out" || fail "the demo calendar went into an emptied calendar"
rm -f "$store"
velk pim demo >"$E2E_TMP/demo.out" || fail "velk pim demo failed on a device without a calendar"
grep -q " imported, 0 refused" "$E2E_TMP/demo.out" || fail "the demo calendar was not imported: $(cat "$E2E_TMP/demo.out")"
for offset in 0 1 2 3 4 5 6; do
    date=$(date -d "+$offset days" +%F)
    count=$(day "$date" | head -n1 | sed -n 's/^.*: \([0-9]*\) appointments*$/\1/p')
    [ "${count:-0}" -ge 3 ] || fail "the demo calendar shows ${count:-no} appointments on $date"
done

put_back
