#!/usr/bin/env bash
# Runs COMMAND where programs built with ThreadSanitizer can start. Its runtime expects
# the memory layout of at most 28 bits of mmap randomisation and aborts with
# "unexpected memory mapping" on kernels set to more; then COMMAND runs with address
# space randomisation off (setarch -R, inherited by every process it starts); where
# that is not allowed it says how to lower the kernel's setting, which it never
# changes itself.
#   usage: scripts/tsan-run.sh COMMAND [ARG...]
set -euo pipefail
bits=$(cat /proc/sys/vm/mmap_rnd_bits 2>/dev/null || echo 0)
if [ "$bits" -le 28 ]; then
  exec "$@"
fi
if setarch "$(uname -m)" -R true 2>/dev/null; then
  exec setarch "$(uname -m)" -R "$@"
fi
echo "ThreadSanitizer needs vm.mmap_rnd_bits <= 28 (it is $bits): run sudo sysctl vm.mmap_rnd_bits=28" >&2
exit 1
