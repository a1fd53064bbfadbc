# shellcheck shell=bash
# The parts of ./velk, sourced in this order by velk itself and by every shell
# that velk starts under a lock (common.sh: locked). Each part defines
# functions only, besides its few constants; the device chosen comes from
# select_device.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
velk_parts=$root/tools/velk

# shellcheck source=tools/velk/common.sh
. "$velk_parts/common.sh"
# shellcheck source=tools/velk/packages.sh
. "$velk_parts/packages.sh"
# shellcheck source=tools/velk/build.sh
. "$velk_parts/build.sh"
# shellcheck source=tools/velk/display.sh
. "$velk_parts/display.sh"
# shellcheck source=tools/velk/device.sh
. "$velk_parts/device.sh"
# shellcheck source=tools/velk/life.sh
. "$velk_parts/life.sh"
# shellcheck source=tools/velk/input.sh
. "$velk_parts/input.sh"
# shellcheck source=tools/velk/programs.sh
. "$velk_parts/programs.sh"
# shellcheck source=tools/velk/pim.sh
. "$velk_parts/pim.sh"
# shellcheck source=tools/velk/skin.sh
. "$velk_parts/skin.sh"
# shellcheck source=tools/velk/suite.sh
. "$velk_parts/suite.sh"
# shellcheck source=tools/velk/fuzz.sh
. "$velk_parts/fuzz.sh"
