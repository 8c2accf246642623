#!/usr/bin/env bash
# The Debian package on a fresh Debian 12: a minimal system made with debootstrap in a folder of its own, where
# `apt-get install ./parvolin_<version>_<arch>.deb` has to bring every library the programs need from the
# archive, as on a new machine, and whose install converts the dictionary's sources. Then, for a new user with
# an empty home folder:
#   - ParvolinBatch fails with the connection error and the line that names ParvolinProvision, and creates
#     nothing;
#   - ParvolinProvision prepares the per-user folder with the installed dictionary, and ParvolinBatch then writes
#     the same CSV as the build's own batch runner;
#   - the desktop program, started through its menu entry on an interchange (on a virtual display, whose tools
#     are installed after the checks of the libraries), shows its window titled with the file, and Alt+X ends it;
#   - `apt-get remove parvolin` removes every file of the package and the dictionary its install converted, and
#     leaves the user's folder alone.
#
#   tests/packages/debian-fresh-system.sh PACKAGE.deb HOST_BUILD
#
# Runs as root (chroot); needs debootstrap and the Debian archive of /etc/apt (about 250 MB are downloaded; when
# the archive cannot be reached at all, the check says so and is skipped). The system is made under $TMPDIR and
# removed at the end.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/../.." && pwd)
package=$(realpath "$1")
host_build=$(cd "$2" && pwd)
[ "$(id -u)" -eq 0 ] || { echo "debian-fresh-system.sh runs as root (debootstrap, chroot)"; exit 2; }
command -v debootstrap >/dev/null || { echo "missing: debootstrap"; exit 2; }

# The archive of this machine's entries, in either of apt's formats: deb822 (debian.sources, Debian 12's
# default) or one line each (sources.list, as debootstrap writes it). Either file may be missing.
mirror=""
if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    mirror=$(sed -n 's/^URIs: *\([^ ]*\).*/\1/p' /etc/apt/sources.list.d/debian.sources)
fi
if [ -z "$mirror" ] && [ -f /etc/apt/sources.list ]; then
    mirror=$(sed -n 's/^deb \(\[[^]]*\] \)\?\([^ ]*\) bookworm main.*/\2/p' /etc/apt/sources.list)
fi
mirror=${mirror%%$'\n'*}
mirror=${mirror:-http://deb.debian.org/debian}

work=$(mktemp -d "${TMPDIR:-/tmp}/parvolin-fresh.XXXXXX")
system="$work/system"
cleanup() {
    # Nothing of the machine may be mounted inside when the folder is removed.
    if mountpoint -q "$system/proc" 2>/dev/null; then umount -l "$system/proc" || true; fi
    if mountpoint -q "$system/proc" 2>/dev/null; then
        echo "left $work in place: $system/proc is still mounted"
        return
    fi
    rm -rf "$work"
}
trap cleanup EXIT

source "$source_dir/tests/support/checks.sh"
in_system() { chroot "$system" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"; }
as_tester() { chroot "$system" su - tester -c "$1"; }

echo "== A fresh Debian 12 (debootstrap from $mirror)"
if ! debootstrap --variant=minbase bookworm "$system" "$mirror" >"$work/debootstrap.log" 2>&1; then
    # Without the archive there is no fresh system to make: said, and not counted as a failure of the package.
    if ! python3 -c "import sys, urllib.request; urllib.request.urlopen(sys.argv[1], timeout=20)" \
        "$mirror/dists/bookworm/Release" 2>/dev/null; then
        echo "skipped: the Debian archive $mirror cannot be reached"
        exit 0
    fi
    tail -20 "$work/debootstrap.log"
    echo "debootstrap failed"
    exit 2
fi
cp /etc/resolv.conf "$system/etc/resolv.conf" 2>/dev/null || true
mount -t proc proc "$system/proc"
in_system apt-get update -qq >/dev/null

cp "$package" "$system/tmp/"
deb="/tmp/$(basename "$package")"
if in_system apt-get install -y -qq "$deb" >"$work/install.log" 2>&1; then
    pass "apt-get installs the package with its dependencies"
else
    tail -20 "$work/install.log"
    fail "apt-get install $deb"
fi
check "the install converted the dictionary: the build's, byte for byte" \
    cmp -s "$system/usr/share/parvolin/edid.db" "$host_build/data/edid.db"
missing=$(in_system sh -c 'for f in /usr/bin/ParvolinBatch /usr/bin/ParvolinGui /usr/bin/ParvolinProvision \
    /usr/lib/parvolin/libParvolinRuntime.so; do ldd "$f" | grep "not found" | sed "s|^|$f: |"; done' || true)
check "every library the programs link is installed${missing:+: $missing}" test -z "$missing"

in_system useradd -m -s /bin/sh tester
cp "$source_dir/examples/x12-850-purchase-order.edi" "$system/tmp/order.edi"
chmod 0644 "$system/tmp/order.edi"

status=0
as_tester "ParvolinBatch -input=/tmp/order.edi -output=/tmp/before.csv" >"$work/before.console" || status=$?
check "ParvolinBatch before provisioning ends with exit code 1" test $status -eq 1
check "  ... after the connection error, the line that names ParvolinProvision" grep -A1 -q \
    "^ERROR: Error: 14,Connection failed.. SQL: /home/tester/.local/share/ParvolinGui/config.db\$" \
    "$work/before.console"
check "  ... which reads: Run ParvolinProvision once ..." \
    grep -q "^Run ParvolinProvision once to prepare the per-user folder and its databases.\$" "$work/before.console"
check "  ... and it created nothing" test ! -e "$system/home/tester/.local"

as_tester "ParvolinProvision" >/dev/null
user_folder="$system/home/tester/.local/share/ParvolinGui"
check "ParvolinProvision prepares the per-user folder with the installed dictionary" \
    cmp -s "$user_folder/edid.db" "$system/usr/share/parvolin/edid.db"
as_tester "ParvolinBatch -input=/tmp/order.edi -output=/tmp/order.csv" >/dev/null || true
expected="$work/expected"
"$host_build/storage/ParvolinProvision" --dictionary "$host_build/data/edid.db" "$expected/ParvolinGui" >/dev/null
XDG_DATA_HOME="$expected" "$host_build/batch/ParvolinBatch" "-input=$system/tmp/order.edi" \
    "-output=$work/expected.csv" >/dev/null
check "ParvolinBatch writes the build's CSV" cmp -s "$system/tmp/order.csv" "$work/expected.csv"

# The desktop program through its menu entry, on a virtual display.
in_system apt-get install -y -qq --no-install-recommends xvfb xauth xdotool libglib2.0-bin >/dev/null 2>&1
cat >"$system/tmp/desktop.sh" <<'EOF'
#!/bin/sh
gio launch /usr/share/applications/parvolin.desktop /tmp/order.edi >/tmp/desktop.log 2>&1 &
for _ in $(seq 300); do
    window=$(xdotool search --onlyvisible --name '^Parvolin - ' 2>/dev/null | head -1)
    [ -n "$window" ] && break
    sleep 0.2
done
[ -n "$window" ] || { echo "no window"; cat /tmp/desktop.log; exit 1; }
xdotool getwindowname "$window"
# The program that shows the window on this display: the machine may run other ParvolinGui programs.
pid=$(xdotool getwindowpid "$window" 2>/dev/null) || { echo "the window names no process"; exit 1; }
sleep 2
xdotool windowactivate --sync "$window" key alt+x 2>/dev/null || xdotool key alt+x
for _ in $(seq 100); do
    [ -e "/proc/$pid" ] || exit 0
    sleep 0.2
done
echo "still running"
kill "$pid"
exit 1
EOF
chmod 0755 "$system/tmp/desktop.sh"
if desktop=$(as_tester "xvfb-run -a -s '-screen 0 1280x800x24' /tmp/desktop.sh" 2>&1); then
    check "the menu entry starts ParvolinGui on the file; Alt+X ends it" \
        test "$(echo "$desktop" | head -1)" = "Parvolin - [ /tmp/order.edi ]"
else
    fail "the desktop program from its menu entry: $desktop"
fi

in_system dpkg-query -L parvolin >"$work/installed-paths"
in_system apt-get remove -y -qq parvolin >/dev/null 2>&1
left=""
while read -r path; do
    if [ -f "$system$path" ] || [ -L "$system$path" ]; then left="$left $path"; fi
done <"$work/installed-paths"
check "apt-get remove leaves no file of the package${left:+:$left}" test -z "$left"
check "  ... nor the converted dictionary" test ! -e "$system/usr/share/parvolin"
check "  ... and the user's maps stay" test -s "$user_folder/config.db"

if [ $failures -ne 0 ]; then
    echo "$failures check(s) on a fresh Debian 12 failed"
    exit 1
fi
echo "All checks on a fresh Debian 12 passed."
