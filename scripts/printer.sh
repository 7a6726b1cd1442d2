# Sourced by scripts/test.sh: a real printer for the printing tests and a record of the
# display's bells, both started and stopped by the test command itself.
#
# The printer is a CUPS scheduler of this run's own (its configuration, spool and socket in a
# folder of its own, nothing of the machine's CUPS touched) with the cups-pdf queue "PDF" as its
# default. Wine finds it through CUPS_SERVER and lists it in a prefix made after the queue
# exists. The cups-pdf backend must run as root, so on a machine where the tests do not run as
# root the printing tests are told why and skip; as root, a printer that cannot be set up fails
# the set-up, and the printing tests are told why and skip too.
# Needs: $build, $logs.

tessary_cupsd_pid=
tessary_cups_dir=
tessary_printer_failure=
tessary_bells_pid=

# tessary_printer_start: exports CUPS_SERVER, and for the tests TESSARY_PRINTER_PDF_FOLDER
# (where cups-pdf writes this user's PDFs), TESSARY_PRINTER_LOCK, TESSARY_PRINTER_JOB_LOG and
# TESSARY_PDFTOPPM, or TESSARY_PRINTER_SKIPPED with the reason. Fails where printing should work
# and its set-up went wrong, with the reason in tessary_printer_failure (and TESSARY_PRINTER_SKIPPED).
tessary_printer_start() {
  unset TESSARY_PRINTER_PDF_FOLDER TESSARY_PRINTER_LOCK TESSARY_PRINTER_JOB_LOG TESSARY_PDFTOPPM TESSARY_PRINTER_SKIPPED
  tessary_printer_failure=
  if [ "$(id -u)" -ne 0 ]; then
    tessary_printer_skip "the tests do not run as root, and the PDF printer's backend needs root"
    return 0
  fi
  local cupsd ppd pdftoppm
  cupsd=$(command -v cupsd || ls /usr/sbin/cupsd 2>/dev/null)
  ppd=$(ls /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd /usr/share/ppd/cups-pdf/*.ppd 2>/dev/null | head -n 1)
  pdftoppm=$(command -v pdftoppm)
  if [ -z "$cupsd" ] || [ -z "$ppd" ] || [ -z "$pdftoppm" ] || ! command -v lpadmin >/dev/null; then
    tessary_printer_failed "cupsd, lpadmin, the cups-pdf PPD or pdftoppm is missing (scripts/setup.sh installs them)"
    return 1
  fi

  # A folder the scheduler's filters (user lp) can reach wherever the build folder is.
  tessary_cups_dir=$(mktemp -d "${TMPDIR:-/tmp}/tessary-cups.XXXXXX") || { tessary_printer_failed "no folder for the scheduler"; return 1; }
  chmod 755 "$tessary_cups_dir"
  local d=$tessary_cups_dir
  mkdir -p "$d/etc" "$d/spool/tmp" "$d/cache" "$d/state" "$d/log"
  cat >"$d/cups-files.conf" <<EOF
ServerRoot $d/etc
RequestRoot $d/spool
TempDir $d/spool/tmp
CacheDir $d/cache
StateDir $d/state
ErrorLog $d/log/error_log
AccessLog $d/log/access_log
PageLog $d/log/page_log
Printcap $d/printcap
SystemGroup root
EOF
  # A socket only, no network port; a job that fails is dropped instead of stopping the queue.
  cat >"$d/cupsd.conf" <<EOF
Listen $d/cups.sock
LogLevel info
Browsing No
WebInterface No
ErrorPolicy abort-job
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
  "$cupsd" -f -c "$d/cupsd.conf" -s "$d/cups-files.conf" >"$d/log/cupsd.out" 2>&1 &
  tessary_cupsd_pid=$!
  export CUPS_SERVER=$d/cups.sock
  local waited=0
  # lpstat -r exits 0 either way: its answer tells whether the scheduler takes connections yet.
  until [ "$(LC_ALL=C lpstat -r 2>/dev/null)" = "scheduler is running" ]; do
    if ! kill -0 "$tessary_cupsd_pid" 2>/dev/null || [ $waited -ge 100 ]; then
      tessary_printer_stop
      tessary_printer_failed "cupsd did not start: $(tail -n 2 "$logs/cupsd.log" 2>/dev/null | tr '\n' ' ')(see $logs/cupsd.log)"
      return 1
    fi
    sleep 0.1
    waited=$((waited + 1))
  done

  if ! lpadmin -p PDF -v cups-pdf:/ -E -P "$ppd" >"$logs/lpadmin.log" 2>&1 ||
     ! lpadmin -d PDF >>"$logs/lpadmin.log" 2>&1; then
    tessary_printer_failed "the PDF queue could not be made: $(tail -n 2 "$logs/lpadmin.log" | tr '\n' ' ')(see $logs/lpadmin.log)"
    return 1
  fi

  # cups-pdf writes to "Out" of its configuration, ${HOME}/PDF by default, for the job's user.
  local home out
  home=$(getent passwd "$(id -un)" | cut -d: -f6)
  out=$(sed -n 's/^Out[[:space:]]\{1,\}//p' /etc/cups/cups-pdf.conf 2>/dev/null | tail -n 1)
  out=${out:-'${HOME}/PDF'}
  out=${out//'${HOME}'/$home}
  out=${out//'${USER}'/$(id -un)}
  export TESSARY_PRINTER_PDF_FOLDER=$out
  # cups-pdf names a PDF after its document alone, in a folder that every run on this machine
  # shares: a test holds this lock (an fcntl lock, which Wine's LockFileEx takes too) from its
  # Print to the moment it has moved its PDF away.
  export TESSARY_PRINTER_LOCK=${TMPDIR:-/tmp}/tessary-printer-pdf-folder.lock
  # This scheduler's own log: one "Queued on" line per job that reached the queue.
  export TESSARY_PRINTER_JOB_LOG=$d/log/error_log
  export TESSARY_PDFTOPPM=$pdftoppm
  echo "== printer: queue PDF of a cupsd of our own (pid $tessary_cupsd_pid), PDFs in $out"
}

tessary_printer_failed() {
  tessary_printer_failure=$1
  export TESSARY_PRINTER_SKIPPED="its set-up failed: $1"
}

tessary_printer_skip() {
  export TESSARY_PRINTER_SKIPPED=$1
  echo "== printer: none, the printing tests will be skipped: $1"
}

tessary_printer_stop() {
  if [ -n "$tessary_cupsd_pid" ]; then
    kill "$tessary_cupsd_pid" 2>/dev/null || true
    wait "$tessary_cupsd_pid" 2>/dev/null || true
    tessary_cupsd_pid=
  fi
  if [ -n "$tessary_cups_dir" ]; then
    cat "$tessary_cups_dir"/log/cupsd.out "$tessary_cups_dir"/log/error_log >"$logs/cupsd.log" 2>/dev/null || true
    rm -rf "$tessary_cups_dir"
    tessary_cups_dir=
  fi
}

# tessary_bells_start: records every bell of the X display ($DISPLAY, which answers already), one
# line each, in the file that TESSARY_BELL_LOG names; Wine rings the X bell for MessageBeep. One
# bell of our own proves the record works before any test relies on it. Where no bell can be
# recorded it says why, exports the reason as TESSARY_BELLS_UNRECORDED for the tests that need
# the record (they skip: the set-up has failed already, not they) and fails.
tessary_bells_start() {
  unset TESSARY_BELL_LOG TESSARY_BELLS_UNRECORDED
  if ! command -v xkbevd >/dev/null || ! command -v xkbbell >/dev/null; then
    tessary_bells_unrecorded "no xkbevd or xkbbell here (scripts/setup.sh installs x11-xkb-utils)"
    return 1
  fi
  local log=$logs/bells.log cfg=$logs/bells.cfg
  : >"$log"
  printf 'Bell() shell "echo bell >> %s"\n' "$log" >"$cfg"
  xkbevd -cfg "$cfg" -display "$DISPLAY" >"$logs/xkbevd.log" 2>&1 &
  tessary_bells_pid=$!
  local tries=0
  until [ -s "$log" ]; do
    if ! kill -0 "$tessary_bells_pid" 2>/dev/null; then
      tessary_bells_stop
      tessary_bells_unrecorded "xkbevd ended: $(tail -n 2 "$logs/xkbevd.log" | tr '\n' ' ')(see $logs/xkbevd.log)"
      return 1
    fi
    if [ $tries -ge 100 ]; then
      tessary_bells_stop
      tessary_bells_unrecorded "xkbevd recorded none of our bells in 10 s (see $logs/xkbevd.log)"
      return 1
    fi
    [ $((tries % 10)) -eq 0 ] && xkbbell -display "$DISPLAY" >/dev/null 2>&1
    sleep 0.1
    tries=$((tries + 1))
  done
  export TESSARY_BELL_LOG=$log
  echo "== bells: recorded in $log"
}

tessary_bells_unrecorded() { export TESSARY_BELLS_UNRECORDED=$1; }

tessary_bells_stop() {
  if [ -n "$tessary_bells_pid" ]; then
    kill "$tessary_bells_pid" 2>/dev/null || true
    wait "$tessary_bells_pid" 2>/dev/null || true
    tessary_bells_pid=
  fi
}
