#!/usr/bin/env bash
# Checks the rooms of src/ui: no room includes the main window's files,
# shared/ includes no room, and no two rooms include each other, directly
# or round a longer loop. Prints every offending include and exits 1.
#
#   scripts/check-ui-rooms.sh [SOURCE ROOT]
set -euo pipefail
root="${1:-$(dirname "$0")/..}"
cd "$root/src/ui"
failed=0
edges=""
for room in */; do
  room="${room%/}"
  while IFS=: read -r file _ text; do
    target="${text#*\"ui/}"
    target="${target%%/*}"
    [ "$target" = "$room" ] && continue
    if [ "$room" = shared ]; then
      echo "shared/ includes a room: src/ui/$file: $text"
      failed=1
    elif [ "$room" != main ] && [ "$target" = main ]; then
      echo "a room includes the main window: src/ui/$file: $text"
      failed=1
    elif [ "$target" != shared ] && [ "$room" != main ]; then
      edges+="$room $target"$'\n'
    fi
  done < <(grep -Hn '^#include "ui/' "$room"/* || true)
done
# tsort reports a loop in the room graph on stderr.
if loops=$(printf '%s' "$edges" | sort -u | tsort 2>&1 >/dev/null) && [ -z "$loops" ]; then :; else
  echo "rooms include each other:"
  echo "$loops"
  printf '%s' "$edges" | sort | uniq -c
  failed=1
fi
if [ "$failed" = 0 ]; then echo "src/ui rooms: no include into main, no rooms including each other"; fi
exit "$failed"
