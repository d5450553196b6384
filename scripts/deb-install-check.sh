#!/usr/bin/env bash
# Package check: installs the .deb of `make package` into a fresh Debian 12 root made by
# debootstrap, as a user of a bare system would (`apt-get install ./slosh_*.deb`), and runs the
# installed program there headless from a folder of its own. Checks that apt finds every
# dependency, that the program runs and draws (shaders and assets found in /usr/share/slosh), and
# that it keeps its preferences in $XDG_DATA_HOME/slosh. Not part of `make test`: the first run
# downloads a base system (a few minutes; later runs reuse the root).
#
# Needs: root (chroot, mounting /proc), debootstrap, network access to deb.debian.org.
# Usage: scripts/deb-install-check.sh [DEB]     (default build/release/slosh_*.deb)
#   ROOT=/var/tmp/slosh-deb-root   where the Debian root is kept
#   MIRROR=http://deb.debian.org/debian
set -euo pipefail

deb=${1:-$(ls build/release/slosh_*.deb 2>/dev/null | head -1 || true)}
root=${ROOT:-/var/tmp/slosh-deb-root}
mirror=${MIRROR:-http://deb.debian.org/debian}
[ -f "$deb" ] || { echo "deb-install-check: no package (run make package first)" >&2; exit 2; }
command -v debootstrap >/dev/null || { echo "deb-install-check: debootstrap is missing" >&2; exit 2; }

if [ ! -x "$root/usr/bin/apt-get" ]; then
  echo "deb-install-check: making a Debian 12 root in $root"
  rm -rf "$root"
  debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.log" 2>&1 || {
    echo "deb-install-check: debootstrap failed (see $root.log)" >&2; exit 2; }
fi

mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
cleanup() { umount "$root/dev" 2>/dev/null || true; umount "$root/proc" 2>/dev/null || true; }
trap cleanup EXIT

name=$(basename "$deb")
cp "$deb" "$root/tmp/$name"
chroot "$root" apt-get remove -y -qq slosh >/dev/null 2>&1 || true
chroot "$root" apt-get update -qq
chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "/tmp/$name" \
  >"$root.install.log" 2>&1 || { echo "FAIL apt-get install ./$name (see $root.install.log)"; exit 1; }
echo "ok   apt-get install ./$name"

fails=0
run() { chroot "$root" env -i PATH=/usr/bin:/bin HOME=/home/u XDG_DATA_HOME=/home/u/data sh -c "mkdir -p /home/u/elsewhere && cd /home/u/elsewhere && $1"; }
run 'rm -rf /home/u/data'
if out=$(run 'slosh --headless --frames 60 --stats' 2>&1) && echo "$out" | grep -q '"frames":60'; then
  echo "ok   slosh --headless --frames 60 --stats runs from any folder"
else
  echo "FAIL the installed program: $out"; fails=$((fails + 1))
fi
if run 'test -f /home/u/data/slosh/store.sqlite3 && ! test -e store.sqlite3'; then
  echo "ok   the preferences are kept in \$XDG_DATA_HOME/slosh"
else
  echo "FAIL no store in \$XDG_DATA_HOME/slosh"; fails=$((fails + 1))
fi
if run 'slosh --headless --frames 180 --screenshot shot.png && test -s shot.png' >/dev/null 2>&1; then
  echo "ok   it draws there (shaders and assets from /usr/share/slosh)"
else
  echo "FAIL the installed program could not draw"; fails=$((fails + 1))
fi
for f in /usr/share/applications/com.quibworks.linux.slosh.desktop /usr/share/metainfo/com.quibworks.linux.slosh.metainfo.xml \
         /usr/share/icons/hicolor/48x48/apps/slosh.png /usr/share/icons/hicolor/512x512/apps/slosh.png; do
  if [ -f "$root$f" ]; then echo "ok   $f"; else echo "FAIL missing $f"; fails=$((fails + 1)); fi
done
[ "$fails" = 0 ] && echo "deb install check: all passed" || echo "deb install check: $fails failed"
exit $((fails > 0))
