#!/usr/bin/env bash
# Fixture clean-up: ends the test device's programs. The X display stays for
# the tests that still run; ./velk test removes it at the end.
. "$(dirname "$0")/lib.sh"
velk stop --keep-display || fail "the test device did not stop"
