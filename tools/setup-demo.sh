#!/usr/bin/env bash
# Prepares a door directory with every file the door and the utility read: a round of 250
# tickets open until 60 days from today, three prizes, no players, no tickets sold, no
# winners yet, an empty log, a door configuration file for a local run and the door's
# display files. Files already there are kept, so a round in play is never overwritten (and
# a demo can be played on); --reset writes every file afresh.
#
# The same script serves the checkout (tools/setup-demo.sh, screens in ../doorfiles, the
# directory demo/ when none is given) and the installed door (share/brindle-raffle/raffle-setup,
# screens in doorfiles/ beside it, run as raffle-setup).
set -euo pipefail

me="$(basename "$0")"
here="$(dirname "$(readlink -f "$0")")"
if [ -d "$here/doorfiles" ]; then
  screens="$here/doorfiles"
  default_dir=""
else
  screens="$(cd "$here/.." && pwd)/doorfiles"
  default_dir="$(dirname "$screens")/demo"
fi

usage() {
  cat <<EOF
Usage: $me [--reset] [--owner USER[:GROUP]] ${default_dir:+[}DIRECTORY${default_dir:+]}

Makes DIRECTORY a door directory for raffle and drawdesk: the round's settings
(sysop.cfg: 250 tickets, 5 per caller, open for 60 days, three sample prizes),
tickleft.dat, winner.dat, empty players.dat, sold.dat, extra.dat and raffle.log,
a door configuration file raffle.cfg (DOOR.SYS, a sample BBS and sysop name)
and the door's screens (*.ans, *.asc, help.asc). The directory is made when it
is missing.

Files already there are kept: a round in play is never overwritten, and only
the files it lacks are added. Set the round up afterwards with drawdesk, run
in DIRECTORY.

  --reset     write every file afresh: a new, empty round and the door's own
              screens (what was there is lost)
  --owner USER[:GROUP]
              give DIRECTORY and its files to the BBS's user (and GROUP, else
              that user's own group), who must be able to write there; run as
              root, the files are written as that user
  -h, --help  show this text
${default_dir:+
Without DIRECTORY it prepares $default_dir.
}
Screens are taken from $screens.
EOF
}

reset=0
owner=""
dirs=()
while [ $# -gt 0 ]; do
  case "$1" in
    --reset) reset=1; shift ;;
    --owner=*) owner="${1#--owner=}"; [ -n "$owner" ] || owner=":"; shift ;;
    --owner)
      [ $# -ge 2 ] && [ -n "$2" ] || { echo "$me: --owner needs USER[:GROUP] (see $me --help)" >&2; exit 1; }
      owner="$2"; shift 2 ;;
    -h|--help) usage; exit 0 ;;
    --) shift; dirs+=("$@"); break ;;
    -*) echo "$me: unknown option $1 (see $me --help)" >&2; exit 1 ;;
    *) dirs+=("$1"); shift ;;
  esac
done
[ ${#dirs[@]} -le 1 ] || { echo "$me: one directory only (see $me --help)" >&2; exit 1; }
dir="${dirs[0]:-}"
dir="${dir:-$default_dir}"
[ -n "$dir" ] || { echo "$me: name the door directory to prepare (see $me --help)" >&2; exit 1; }
[ -d "$screens" ] || { echo "$me: the door's screens are missing: $screens" >&2; exit 1; }

if [ -n "$owner" ]; then
  user="${owner%%:*}"
  group=""
  case "$owner" in *:*) group="${owner#*:}" ;; esac
  uid="$(id -u -- "$user" 2>/dev/null)" && [ -n "$user" ] ||
    { echo "$me: no such user: $user (--owner USER[:GROUP])" >&2; exit 1; }
  if [ -z "$group" ]; then group="$(id -gn -- "$user")"; fi
  gid="$(getent group -- "$group" | cut -d: -f3)" && [ -n "$gid" ] ||
    { echo "$me: no such group: $group (--owner USER[:GROUP])" >&2; exit 1; }
  mkdir -p "$dir"
  # The directory itself, and the plain files already in it: a link is never followed, and a
  # file with a second name elsewhere is left as it is, so that nothing outside DIRECTORY
  # changes hands.
  chown -h -- "$uid:$gid" "$dir" 2>/dev/null ||
    { echo "$me: cannot give $dir to $user:$group (only root can give it to another user)" >&2; exit 1; }
  find "$dir" -mindepth 1 -maxdepth 1 -type f -links 1 -exec chown -h -- "$uid:$gid" {} +
  if [ "$(id -u)" -eq 0 ] && [ "$uid" -ne 0 ]; then
    # The rest as that user: whatever the user has put in the directory, a link of theirs
    # can lead a write only where they may write themselves.
    flags=()
    [ "$reset" -eq 0 ] || flags+=(--reset)
    exec setpriv --reuid="$uid" --regid="$gid" --init-groups -- "$0" "${flags[@]}" -- "$dir"
  fi
fi

mkdir -p "$dir"
[ -w "$dir" ] || { echo "$me: cannot write in $dir" >&2; exit 1; }
if [ "$(id -u)" -eq 0 ] && [ -z "$owner" ]; then
  echo "$me: $dir and its files belong to root: the BBS's user must be able to write there" \
       "(--owner USER[:GROUP] gives them to that user)" >&2
fi

kept=()
# Writes the lines given after the name, each ending CR LF, unless the file is there.
put() {
  local file="$dir/$1"
  if [ "$reset" -eq 0 ] && [ -e "$file" ]; then
    kept+=("$1")
    return
  fi
  shift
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

# The door's own display files.
for art in "$screens"/*.ans "$screens"/*.asc; do
  name="$(basename "$art")"
  if [ "$reset" -eq 1 ] || [ ! -e "$dir/$name" ]; then cp "$art" "$dir/$name"; fi
done

# Run by the owner itself (or as root for root), what was written is given the group asked for.
if [ -n "$owner" ]; then
  find "$dir" -mindepth 1 -maxdepth 1 -type f -links 1 -exec chown -h -- "$uid:$gid" {} +
fi

if [ ${#kept[@]} -gt 0 ]; then
  echo "Kept what was there: ${kept[*]} (--reset writes a fresh round)"
fi
echo "Door directory ready: $dir"
