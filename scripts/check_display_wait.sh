#!/usr/bin/env bash
# The wait for a test display to answer keeps its bound when the X server takes the connection
# and never replies: a stand-in xdpyinfo that hangs must make tessary_display_answers fail in
# about its limit, not hold the run. Exits 0 when it does.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$(mktemp -d)
trap 'kill "$server" 2>/dev/null; rm -rf "$dir"' EXIT
printf '#!/bin/sh\nexec sleep 1000\n' >"$dir/xdpyinfo"
chmod +x "$dir/xdpyinfo"
sleep 1000 &  # stands for the X server that is still running
server=$!
start=$SECONDS
PATH="$dir:$PATH" TESSARY_DISPLAY_WAIT_S=2 DISPLAY=:99 \
  timeout -k 1 30 bash -c 'source "$1/scripts/winenv.sh"; tessary_display_answers "$2"' _ "$root" "$server" 2>"$dir/why"
rc=$?
took=$((SECONDS - start))
if [ "$rc" -eq 0 ]; then echo "a display that never answers was taken as answering"; exit 1; fi
if [ "$rc" -eq 124 ] || [ "$took" -gt 12 ]; then echo "the wait for a display that never answers held on for $took s (limit 2 s)"; exit 1; fi
grep -q "did not answer in 2 s" "$dir/why" || { echo "the reason given: $(cat "$dir/why")"; exit 1; }
exit 0
