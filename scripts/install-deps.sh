#!/usr/bin/env bash
# Installs the Debian packages kobrix needs to build, test and run its demo, fuzz it and
# benchmark it; with --build-only, just those that building kobrix needs (make install).
# Only packages that are missing are installed; nothing happens when all are there.
#   usage: scripts/install-deps.sh [--build-only]
set -euo pipefail

packages=(g++ cmake ninja-build make zlib1g-dev libarchive-dev)
case ${1:-} in
  --build-only) ;;
  "") packages+=(libgtest-dev libgmock-dev faketime groff-base time libbenchmark-dev strace python3
                 clang libclang-rt-14-dev
                 jlha-utils arj p7zip-full zip unzip) ;;
  *)
    echo "usage: $0 [--build-only]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
