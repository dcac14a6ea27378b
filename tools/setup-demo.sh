#!/usr/bin/env bash
# Prepares a door directory (default: demo/ at the top of the project) with every file the
# door and the utility read: a round of 250 tickets open until 60 days from today, three
# prizes, no players, no tickets sold, no winners yet, an empty log, a door configuration
# file for a local run and the door's display files. Files already there are kept, so a
# demo can be played on (and its screens redrawn); --reset writes every file afresh.
#
#   tools/setup-demo.sh [--reset] [DIRECTORY]
set -euo pipefail

reset=0
if [ "${1:-}" = "--reset" ]; then
  reset=1
  shift
fi
top="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-$top/demo}"
mkdir -p "$dir"

# Writes the lines given after the name, each ending CR LF, unless the file is there.
put() {
  local file="$dir/$1"
  shift
  if [ "$reset" -eq 0 ] && [ -e "$file" ]; then return; fi
  : >"$file"
  local line
  for line in "$@"; do printf '%s\r\n' "$line" >>"$file"; done
}

lock_date="$(date -d '+60 days' +%m-%d-%Y)"

put sysop.cfg \
  250 \
  5 \
  bulletin.ans \
  bulletin.asc \
  "$lock_date" \
  3 \
  3 \
  "A 33.6k external modem" \
  "  boxed, with its cable" \
  "" \
  "A year of extra BBS time" \
  "  on the house" \
  "" \
  "The sysop's spare keyboard" \
  "  (clicky, a little worn)" \
  ""
put tickleft.dat 250
put winner.dat '"Nobody","NO Ticket"' '"Nobody","NO Ticket"' '"Nobody","NO Ticket"'
put raffle.cfg DOOR.SYS "Brindle Demo BBS" Demo Sysop
put players.dat
put sold.dat
put extra.dat
put raffle.log

# The door's own display files, as drawn in doorfiles/.
for art in "$top"/doorfiles/*.ans "$top"/doorfiles/*.asc; do
  name="$(basename "$art")"
  if [ "$reset" -eq 1 ] || [ ! -e "$dir/$name" ]; then cp "$art" "$dir/$name"; fi
done

echo "Door directory ready: $dir"
