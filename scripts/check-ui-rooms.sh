#!/usr/bin/env bash
# Checks the rooms of src/ui: a room includes only its own files and those
# of shared/; shared/ includes no room; main/ (which puts the rooms
# together) may include any. Prints every offending include and exits 1.
#
#   scripts/check-ui-rooms.sh [SOURCE ROOT]
set -euo pipefail
root="${1:-$(dirname "$0")/..}"
cd "$root/src/ui"

failed=0
for room in */; do
  room="${room%/}"
  [ "$room" = main ] && continue
  while IFS=: read -r file _ text; do
    target="${text#*\"ui/}"
    target="${target%%\"*}"
    target_room="${target%%/*}"
    if [ "$target_room" = "$room" ] || [ "$target_room" = shared ]; then continue; fi
    echo "src/ui/$file includes another room: $text"
    failed=1
  done < <(grep -Hn '^#include "ui/' "$room"/* || true)
done
if [ "$failed" = 0 ]; then echo "src/ui rooms: each includes only its own files and shared/"; fi
exit "$failed"
