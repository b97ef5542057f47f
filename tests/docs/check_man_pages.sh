#!/usr/bin/env bash
# Renders each manual page given with every groff warning switched on and
# fails when groff reports anything: a broken page fails the build.
set -u
status=0
for page in "$@"; do
  for device in utf8 ps; do
    out=$(groff -ww -z -man -T"$device" "$page" 2>&1)
    rc=$?
    if [ $rc -ne 0 ] || [ -n "$out" ]; then
      echo "$page (-T$device): groff exit $rc"
      [ -n "$out" ] && echo "$out"
      status=1
    fi
  done
done
exit $status
