# Sourced by the scripts that run our Windows binaries: a private Wine prefix inside the build
# folder and an Xvfb display of our own on a free number, both stopped by tessary_wine_stop.
# Needs: $build (the build folder).

export WINEPREFIX=${WINEPREFIX_OVERRIDE:-$build/wine-prefix}
export WINEDEBUG=${WINEDEBUG_OVERRIDE:--all}
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win32
tessary_xvfb_pid=
tessary_xvfb_log=

# tessary_xvfb_start [WxHxD]: starts Xvfb on a free display, waits until it answers and exports
# DISPLAY; where it cannot, says why on the standard error and fails.
tessary_xvfb_start() {
  local screen=${1:-1280x1024x24} fifo
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  tessary_xvfb_log=$(mktemp)
  # No auto-repeat: the tests press and release every key themselves, and a key held a moment
  # longer on a loaded machine must not turn into more presses (a repeated ALT+F4 closed the
  # next window as well). No reset: by default the server resets whenever its last client
  # leaves, which here is between any two programs of a layer, and refuses the connections that
  # come meanwhile (the bell recorder, started as the prefix's last program ended, could not open
  # the display on a loaded machine).
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset -ardelay 60000 -arinterval 60000 3>"$fifo" >"$tessary_xvfb_log" 2>&1 &
  tessary_xvfb_pid=$!
  local number
  if ! read -r -t 30 number <"$fifo"; then
    rm -f "$fifo"
    echo "Xvfb did not start: $(tail -n 3 "$tessary_xvfb_log" | tr '\n' ' ')" >&2
    tessary_xvfb_stop
    return 1
  fi
  rm -f "$fifo"
  export DISPLAY=":$number"
  tessary_display_answers "$tessary_xvfb_pid" || { tessary_xvfb_stop; return 1; }
}

# tessary_display_answers [PID]: waits until a client can open $DISPLAY, as every helper and
# program of the layer will, for at most 30 s; fails, saying why, if the X server (PID) ends
# first or the display never answers. Each question has its own limit: a server that takes the
# connection and then never replies would hold xdpyinfo, and the whole run, for good.
tessary_display_answers() {
  local pid=${1:-} limit=${TESSARY_DISPLAY_WAIT_S:-30}
  local deadline=$((SECONDS + limit))
  command -v xdpyinfo >/dev/null || { echo "no xdpyinfo to ask $DISPLAY (scripts/setup.sh installs x11-utils)" >&2; return 1; }
  until timeout -k 1 5 xdpyinfo >/dev/null 2>&1; do
    if [ -n "$pid" ] && ! kill -0 "$pid" 2>/dev/null; then
      echo "the X server of $DISPLAY ended before it answered" >&2
      return 1
    fi
    if [ $SECONDS -ge $deadline ]; then
      echo "the X server of $DISPLAY did not answer in $limit s" >&2
      return 1
    fi
    sleep 0.1
  done
}

# tessary_prefix_fresh: a new prefix, made once per run, inside Wine's virtual desktop so that
# focus, activation and the tray behave as on Windows.
tessary_prefix_fresh() {
  tessary_prefix_plain
  wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d "${TESSARY_DESKTOP:-1024x768}" /f >/dev/null 2>&1
  wineserver -w
}

# tessary_prefix_plain: a new prefix whose programs run straight on the X display, without the
# virtual desktop (which always reports one monitor: the two-monitor layer needs the X
# server's own). The caller waits for the wineserver (wineserver -w) once it has added its own.
tessary_prefix_plain() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$WINEPREFIX"
  mkdir -p "$(dirname "$WINEPREFIX")"
  wineboot -i >/dev/null 2>&1
  tessary_prefix_fonts
  tessary_prefix_plain_pictures
  # No sound device here: without a driver to probe, the click sound returns at once instead of
  # holding up the first command of a run.
  wine reg add 'HKCU\Software\Wine\Drivers' /v Audio /d '' /f >/dev/null 2>&1
  # A program that crashes must end, not wait for a debugger that nobody will use.
  wine reg delete 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /f >/dev/null 2>&1
  # Wine's debugger still starts on a crash; it must write its backtrace to the log and let the
  # program end, not wait for a click on its crash dialog.
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
}

# tessary_prefix_plain_pictures: the prefix's Pictures folder as a plain folder of its own. Wine
# links it into the home folder of the user running the tests, where quick saves would land.
tessary_prefix_plain_pictures() {
  local user
  for user in "$WINEPREFIX"/drive_c/users/*/Pictures; do
    if [ -L "$user" ]; then rm -f "$user" && mkdir -p "$user"; fi
  done
  return 0
}

# tessary_prefix_fonts: Wine's own TrueType fonts (Marlett for the caption buttons, Tahoma, MS
# Sans Serif) where this Wine's font loader finds them: the prefix's Fonts folder.
tessary_prefix_fonts() {
  local fonts=$WINEPREFIX/drive_c/windows/Fonts f
  mkdir -p "$fonts"
  for f in /usr/share/wine/fonts/*.ttf; do
    [ -f "$f" ] && [ ! -f "$fonts/$(basename "$f")" ] && cp "$f" "$fonts/"
  done
  return 0
}

tessary_xvfb_stop() {
  if [ -n "$tessary_xvfb_pid" ]; then
    kill "$tessary_xvfb_pid" 2>/dev/null || true
    wait "$tessary_xvfb_pid" 2>/dev/null || true
    tessary_xvfb_pid=
  fi
  if [ -n "$tessary_xvfb_log" ]; then
    rm -f "$tessary_xvfb_log"
    tessary_xvfb_log=
  fi
}

# Wine programs of this prefix that outlived its wineserver (seen: the cmd of the uninstaller's
# self-removal, left asleep for good once the server was gone): found by the prefix in their
# environment, and only wine's own binaries, never the shell that runs this.
tessary_prefix_leftovers_kill() {
  local p exe
  [ -n "${WINEPREFIX:-}" ] || return 0
  for p in /proc/[0-9]*; do
    exe=$(readlink "$p/exe" 2>/dev/null) || continue
    case $exe in */wine|*/wine-preloader|*/wine64|*/wine64-preloader|*/wineserver) ;; *) continue ;; esac
    tr '\0' '\n' <"$p/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && kill -9 "${p#/proc/}" 2>/dev/null
  done
  return 0
}

tessary_wine_stop() {
  wineserver -k >/dev/null 2>&1 || true
  tessary_prefix_leftovers_kill
  tessary_xvfb_stop
}
