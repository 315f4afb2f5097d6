# shellcheck shell=bash
# Sourced by test.sh: a private X server on the first free display, named in KESTROW_TEST_DISPLAY.
# shellcheck source=tests/system/services/xvfb.sh
source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"
start_xvfb 90 1280x800x24
export KESTROW_TEST_DISPLAY="$xvfb_display"
