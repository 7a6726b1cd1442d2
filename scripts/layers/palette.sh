#!/usr/bin/env bash
# The target tests, and the end-to-end tests named *Palette*, again on an 8-bit display, which
# Wine reports as a palette display: an Xvfb screen of 8 bits and a Wine prefix of this layer's
# own. A layer of scripts/test.sh (see there for what a layer is given and must print).
set -uo pipefail
root=$TESSARY_ROOT
build=$TESSARY_BUILD
logs=$TESSARY_LAYER_LOGS
mkdir -p "$logs"
source "$root/scripts/layer-lib.sh"
stage_bins palette
export WINEPREFIX_OVERRIDE=$build/prefix-palette
source "$root/scripts/winenv.sh"
trap tessary_wine_stop EXIT

if tessary_xvfb_start 1024x768x8 && tessary_prefix_fresh; then
  echo "== win tests under Wine on an 8-bit display"
  run_wine_layer win win-palette "${TESSARY_FILTER:-*}"
  echo "== e2e tests under Wine on an 8-bit display"
  # Only the palette tests run end to end here; a filter that only leaves tests out (-Print*)
  # leaves them out of those.
  e2e_filter=${TESSARY_FILTER:-*Palette*}
  case $e2e_filter in -*) e2e_filter="*Palette*$e2e_filter" ;; esac
  run_wine_layer e2e e2e-palette "$e2e_filter"
else
  echo "Xvfb at 8 bits or the Wine prefix could not start"
  failed=$((failed + 1))
fi
tessary_wine_stop
trap - EXIT
layer_summary
