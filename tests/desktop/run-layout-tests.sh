#!/bin/sh
# Runs the layout tests of the desktop program on a virtual screen of their own, at a scaling of 1 or 2 and with
# or without a window manager. Their screenshots get the suffix "-<scale>00[-<manager>]".
# Usage: run-layout-tests.sh TEST_PROGRAM SCALE none|openbox
set -eu
program=$1
scale=$2
manager=$3
screen="-screen 0 $((1280 * scale))x$((800 * scale))x24"
filter='DialogLayout.*:WindowLayout.*'
PARVOLIN_SHOT_SUFFIX="-${scale}00"
[ "$manager" = none ] || PARVOLIN_SHOT_SUFFIX="$PARVOLIN_SHOT_SUFFIX-$manager"
GDK_SCALE=$scale
export PARVOLIN_SHOT_SUFFIX GDK_SCALE

if [ "$manager" = none ]; then
    exec xvfb-run -a -s "$screen" "$program" --gtest_filter="$filter"
fi
# The manager ends with the virtual display when the tests are done.
exec xvfb-run -a -s "$screen" sh -c '"$1" >/dev/null 2>&1 & sleep 1; exec "$2" --gtest_filter="$3"' layout \
    "$manager" "$program" "$filter"
