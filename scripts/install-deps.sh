#!/usr/bin/env bash
# Installs the Debian packages kobrix needs to build, test and run its demo.
# Only packages that are missing are installed; nothing happens when all are there.
set -euo pipefail

packages=(g++ cmake ninja-build make libgtest-dev libgmock-dev zlib1g-dev faketime time groff-base
          libbenchmark-dev clang libclang-rt-14-dev)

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
