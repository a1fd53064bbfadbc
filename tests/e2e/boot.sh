#!/usr/bin/env bash
# Fixture set-up: boots the test device (the device shell starts the home screen).
. "$(dirname "$0")/lib.sh"
velk boot || fail "the test device did not boot"
