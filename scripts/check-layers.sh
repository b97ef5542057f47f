#!/usr/bin/env bash
# Keeps the layers' includes pointing one way: each folder of src/ may include
# only the folders listed for it below (and itself). No production file
# includes the test doubles in src/testing/. Tests (*_test.cc) may include any
# folder: a layer's test may set a run up through the configuration reader.
#   usage: scripts/check-layers.sh   (from anywhere; exit status 1 on a violation)
set -euo pipefail
cd "$(dirname "$0")/../src"

declare -A allowed=(
  [platform]="platform"
  [core]="platform core"
  [archive]="platform archive"
  [commands]="platform archive commands"
  [ffs]="platform core commands ffs"
  [fms]="platform core archive commands ffs fms"
  [app]="platform core archive commands ffs fms app"
  [testing]="platform core archive commands ffs fms app testing"
)

status=0
for layer_dir in */; do
  layer=${layer_dir%/}
  if [ -z "${allowed[$layer]+set}" ]; then
    echo "src/$layer: a folder that is not a layer (add it to scripts/check-layers.sh)"
    status=1
    continue
  fi
  while IFS= read -r file; do
    permitted=" ${allowed[$layer]} "
    case $file in *_test.cc) permitted=" ${allowed[testing]} " ;; esac
    while IFS=: read -r line target; do
      [ -n "$target" ] || continue
      if [[ $permitted != *" $target "* ]]; then
        echo "src/$file:$line: $layer may not include $target/"
        status=1
      fi
    done < <(grep -n '^#include "[a-z_]*/' "$file" | sed 's|^\([0-9]*\):#include "\([a-z_]*\)/.*|\1:\2|')
  done < <(find "$layer" -name '*.h' -o -name '*.cc' | sort)
done
[ $status -eq 0 ] && echo "layers: every include points down"
exit $status
