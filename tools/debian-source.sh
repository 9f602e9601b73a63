#!/bin/bash
# Unpacks Debian 12's source package of a library that the game builds itself:
#   tools/debian-source.sh CACHE PACKAGE
# leaves CACHE/PACKAGE-VERSION/ (Debian's patches applied) and prints that folder. A second run with
# the folder there prints it and fetches nothing. It uses a private source list and private package
# lists under CACHE, so the machine's own apt setup stays untouched, and needs no root.
set -euo pipefail

CACHE=$1
PACKAGE=$2
MIRROR=${ZS_DEBIAN_MIRROR:-http://deb.debian.org/debian}
KEYRING=/usr/share/keyrings/debian-archive-keyring.gpg

log() { printf '[debian source] %s\n' "$*" >&2; }

found() {
  local dir
  for dir in "$CACHE/$PACKAGE"-[0-9]*/; do
    [ -f "$dir/debian/changelog" ] && { echo "${dir%/}"; return 0; }
  done
  return 1
}

mkdir -p "$CACHE"
CACHE=$(cd "$CACHE" && pwd)
# Several builds may configure at once: one fetches, the others wait for its folder.
exec 9>"$CACHE/.lock"
flock 9
found && exit 0

for tool in apt-get dpkg-source gpgv; do
  command -v "$tool" >/dev/null || { log "$tool is missing: install dpkg-dev and apt (make setup does)"; exit 1; }
done
[ -f "$KEYRING" ] || { log "$KEYRING is missing: install debian-archive-keyring"; exit 1; }

apt=$CACHE/.apt
mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial"
echo "deb-src [signed-by=$KEYRING] $MIRROR bookworm main" >"$apt/sources.list"
options=(-o Dir::Etc::SourceList="$apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
  -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache" -o Dir::State::Status=/dev/null)
# As root apt fetches as its own user, who cannot write into a private folder.
[ "$(id -u)" = 0 ] && options+=(-o APT::Sandbox::User=root)

# Unpacked beside the cache and moved in whole: an interrupted fetch leaves no half folder behind.
work=$(mktemp -d "$CACHE/.fetch-XXXXXX")
trap 'rm -rf "$work"' EXIT
log "fetching Debian 12's source of $PACKAGE into $CACHE"
apt-get "${options[@]}" update -qq >"$work/apt.log" 2>&1 || { tail -20 "$work/apt.log" >&2; exit 1; }
(cd "$work" && apt-get "${options[@]}" source -qq "$PACKAGE") >>"$work/apt.log" 2>&1 ||
  { tail -20 "$work/apt.log" >&2; exit 1; }
for dir in "$work/$PACKAGE"-[0-9]*/; do
  [ -f "$dir/debian/changelog" ] || continue
  mv "${dir%/}" "$CACHE/"
done
found || { log "the source of $PACKAGE did not unpack"; exit 1; }
