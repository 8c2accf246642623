#!/usr/bin/env bash
# The Debian package, installed on this machine as a user would install it, used, upgraded, and removed:
#   - lintian finds no error in it; it holds no converted dictionary (no edid.db, no SQLite database at all) but
#     the dictionary's sources as published, byte for byte, with the UN directory's licence;
#   - `apt-get install ./parvolin_<version>_<arch>.deb` puts the commands on the PATH, the .NET component into
#     /usr/lib/parvolin, the dictionary, the manual, the manual pages, the desktop entry, the MIME types and the
#     icon into /usr/share; the desktop entry is valid and X12 and EDIFACT interchanges are recognised by their
#     first bytes, under any file name;
#   - for a user with an empty home folder: ParvolinBatch before provisioning fails with the connection error and
#     a line that names ParvolinProvision; after ParvolinProvision it writes the CSV of the build's own batch
#     runner, byte for byte; the desktop program started from its menu entry, on an interchange, provisions the
#     folder with the installed dictionary, shows its window titled with the file, and opens the installed
#     manual from Help > Documentation;
#   - the install converts the sources into /usr/share/parvolin/edid.db, the build's dictionary byte for byte,
#     which is no file of the package; re-installing the same version keeps it;
#   - an upgrade to a newer version (the same build with a higher version number) converts it again and leaves
#     the users' maps alone; a user whose folder holds the dictionary of an earlier release gets the new one
#     from the next ParvolinProvision, with the maps unchanged;
#   - `apt-get remove parvolin` removes every file the package installed and the converted dictionary, and
#     leaves the per-user folder alone.
# With PARVOLIN_PREVIOUS_DEB naming a package of an earlier form, which shipped edid.db itself, that one is
# installed first and provisions a user, so that the install is an upgrade from it: the install converts the
# dictionary, and the user's copy of the previous package's dictionary gives way to it at the next
# ParvolinProvision, the maps unchanged.
# Screenshots of the desktop program started from its entry (desktop-installed.png) and of the entry's icon as a
# menu shows it (desktop-entry-icon.png) are left in SHOTS_DIR.
#
#   tests/packages/debian-package.sh PACKAGE.deb HOST_BUILD [SHOTS_DIR]
#
# HOST_BUILD is the Linux build the package was made from. Installs and removes the package system-wide, so it
# runs as root or through sudo; a parvolin package already installed is removed first. Needs lintian,
# desktop-file-utils, gio (libglib2.0-bin), xvfb-run, openbox, xdotool, ImageMagick and librsvg2-bin
# (scripts/install-deps).
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/../.." && pwd)
package=$(realpath "$1")
host_build=$(cd "$2" && pwd)
shots=$(mkdir -p "${3:-$host_build/screenshots}" && cd "${3:-$host_build/screenshots}" && pwd)

# The desktop checks need a display of their own: start again under Xvfb.
if [ "${4:-}" != "--under-xvfb" ]; then
    exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$package" "$host_build" "$shots" --under-xvfb
fi

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
apt_get() { "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -y -qq "$@" >/dev/null; }

work=$(mktemp -d "${TMPDIR:-/tmp}/parvolin-deb-test.XXXXXX")
chmod 0755 "$work" # apt reads the package as its own unprivileged user
export TMPDIR=$work/tmp # lintian's unpacked package among the rest
mkdir -p "$TMPDIR"
cleanup() {
    [ -z "${wm_pid:-}" ] || kill "$wm_pid" 2>/dev/null || true
    [ -z "${gui_pid:-}" ] || kill "$gui_pid" 2>/dev/null || true
    if dpkg-query -W -f='${Status}' parvolin 2>/dev/null | grep -q "install ok installed"; then
        apt_get remove parvolin || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

source "$source_dir/tests/support/checks.sh"

# --- The package itself.
cp "$package" "$work/"
package="$work/$(basename "$package")"
chmod 0644 "$package"
lintian_errors=$(lintian --tag-display-limit 0 "$package" 2>/dev/null | grep '^E:' || true)
check "lintian finds no error${lintian_errors:+: $lintian_errors}" test -z "$lintian_errors"

# No converted dictionary travels in the package: its files are the sources, as the UN publishes the directory.
dpkg-deb -c "$package" | awk '{print $NF}' >"$work/contents"
check "the package holds no edid.db" bash -c "! grep -q 'edid\.db' '$work/contents'"
dpkg-deb -x "$package" "$work/unpacked"
databases=$(find "$work/unpacked" -type f -exec sh -c 'head -c 15 "$1" | grep -q "^SQLite format 3" && echo "${1#$2}"' \
    sh {} "$work/unpacked" \; | tr '\n' ' ')
check "the package holds no SQLite database${databases:+: $databases}" test -z "$databases"
shipped=$work/unpacked/usr/share/parvolin/dictionary
same=1
for source in untdid-d01b/EDSD.01B untdid-d01b/EDCD.01B untdid-d01b/EDED.01B untdid-d01b/UNCL.01B \
    untdid-d01b/LICENAGR.TXT edifact/service-segments.tsv x12/segments.tsv x12/segment_elements.tsv \
    x12/composites.tsv x12/element_names.tsv x12/codes.tsv x12/licenses/stupidedi-LICENSE; do
    cmp -s "$shipped/$source" "$source_dir/data/$source" || { same=0; echo "differs or missing: $source"; }
done
check "it ships the dictionary's sources of data/ unchanged, with the UN directory's licence" test $same -eq 1
check "the converter is in the package" test -x "$work/unpacked/usr/lib/parvolin/BuildDictionary"

if dpkg-query -W -f='${Status}' parvolin 2>/dev/null | grep -q "install ok installed"; then
    apt_get remove parvolin
fi
previous=${PARVOLIN_PREVIOUS_DEB:-}
if [ -n "$previous" ]; then
    cp "$previous" "$work/previous.deb"
    chmod 0644 "$work/previous.deb"
    apt_get install "$work/previous.deb"
    check "the previous package $(dpkg-deb -f "$work/previous.deb" Version) is installed" \
        test "$(dpkg-query -W -f='${Version}' parvolin)" = "$(dpkg-deb -f "$work/previous.deb" Version)"
    previous_home="$work/home-previous"
    previous_user="$previous_home/.local/share/ParvolinGui"
    mkdir -p "$previous_home"
    env -u XDG_DATA_HOME HOME="$previous_home" ParvolinProvision >/dev/null
    env -u XDG_DATA_HOME HOME="$previous_home" ParvolinBatch "-input=$source_dir/examples/x12-850-purchase-order.edi" \
        "-output=$work/previous.csv" >/dev/null
    check "  ... and its user has a map" test "$(sqlite3 "$previous_user/config.db" 'SELECT count(*) FROM mapnames')" -ge 1
    previous_config=$(sha256sum <"$previous_user/config.db")
fi
apt_get install "$package"
check "apt-get installs the package" dpkg-query -W parvolin
dpkg-query -L parvolin | sort >"$work/installed-paths"

for command in ParvolinBatch ParvolinGui ParvolinProvision; do
    check "$command is a command on the PATH" test "$(command -v "$command")" = "/usr/bin/$command"
    check "man page $command(1)" sh -c 'man -w "$1" >/dev/null' man "$command"
done
for file in /usr/lib/parvolin/libParvolinRuntime.so /usr/lib/parvolin/ParvolinRuntime.Net.dll \
    /usr/share/parvolin/edid.db /usr/share/doc/parvolin/Parvolin.pdf /usr/share/doc/parvolin/copyright \
    /usr/share/applications/parvolin.desktop /usr/share/mime/packages/parvolin.xml \
    /usr/share/icons/hicolor/scalable/apps/parvolin.svg; do
    check "installed: $file" test -s "$file"
done
check "the install converted the dictionary: the build's, byte for byte" \
    cmp -s /usr/share/parvolin/edid.db "$host_build/data/edid.db"
check "  ... which is no file of the package" bash -c "! grep -qx /usr/share/parvolin/edid.db '$work/installed-paths'"
check "  ... and every user may read" test "$(stat -c %a /usr/share/parvolin/edid.db)" = 644
if [ -n "$previous" ]; then
    env -u XDG_DATA_HOME HOME="$previous_home" ParvolinProvision >"$work/provision-previous.console"
    check "after the upgrade from the previous package, ParvolinProvision gives its user the new dictionary" \
        grep -q "^edid.db: replaced by the dictionary of /usr/share/parvolin/edid.db\$" "$work/provision-previous.console"
    check "  ... the installed one" cmp -s "$previous_user/edid.db" /usr/share/parvolin/edid.db
    check "  ... and keeps the maps" test "$(sha256sum <"$previous_user/config.db")" = "$previous_config"
fi
apt_get install --reinstall "$package"
check "re-installing the same version keeps the converted dictionary" \
    cmp -s /usr/share/parvolin/edid.db "$host_build/data/edid.db"
check "the desktop entry is valid" desktop-file-validate /usr/share/applications/parvolin.desktop

# Interchanges are told by their first bytes, whatever their names.
cp "$source_dir/examples/x12-850-purchase-order.edi" "$work/order-x12.dat"
cp "$source_dir/examples/edifact-orders.edi" "$work/order-edifact.dat"
type_of() { gio info -a standard::content-type "$1" 2>/dev/null | sed -n 's/.*standard::content-type: //p'; }
check "an X12 interchange is application/edi-x12" test "$(type_of "$work/order-x12.dat")" = application/edi-x12
check "an EDIFACT interchange is application/edifact" test "$(type_of "$work/order-edifact.dat")" = application/edifact
check "the desktop program opens both types" \
    grep -q "^MimeType=application/edi-x12;application/edifact;" /usr/share/applications/parvolin.desktop

# --- A user with an empty home folder.
home="$work/home"
mkdir -p "$home"
as_user() { env -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$home" "$@"; }
status=0
as_user ParvolinBatch "-input=$work/order-x12.dat" "-output=$work/before.csv" >"$work/before.console" || status=$?
check "ParvolinBatch before provisioning ends with exit code 1" test $status -eq 1
check "its error line is followed by the line that names ParvolinProvision" \
    grep -A1 -q "^ERROR: Error: 14,Connection failed.. SQL: $home/.local/share/ParvolinGui/config.db\$" \
    "$work/before.console"
check "  ... which reads: Run ParvolinProvision once ..." \
    grep -q "^Run ParvolinProvision once to prepare the per-user folder and its databases.\$" "$work/before.console"
check "ParvolinBatch created nothing" test ! -e "$home/.local"

as_user ParvolinProvision >"$work/provision.console"
user_folder="$home/.local/share/ParvolinGui"
check "ParvolinProvision creates config.db" test -s "$user_folder/config.db"
check "ParvolinProvision copies the installed dictionary" cmp -s "$user_folder/edid.db" /usr/share/parvolin/edid.db
as_user ParvolinBatch "-input=$work/order-x12.dat" "-output=$work/installed.csv" >/dev/null
expected="$work/expected"
"$host_build/storage/ParvolinProvision" --dictionary "$host_build/data/edid.db" "$expected/ParvolinGui" >/dev/null
XDG_DATA_HOME="$expected" "$host_build/batch/ParvolinBatch" "-input=$work/order-x12.dat" \
    "-output=$work/expected.csv" >/dev/null
check "the installed ParvolinBatch writes the build's CSV" cmp -s "$work/installed.csv" "$work/expected.csv"

# The desktop program from its menu entry, for a second user whose folder does not exist yet. Help opens the
# manual through xdg-open, which this test replaces to see the path it is given.
home="$work/home-desktop"
user_folder="$home/.local/share/ParvolinGui"
mkdir -p "$home" "$work/opener"
printf '#!/bin/sh\nprintf "%%s\\n" "$1" >> "%s"\n' "$work/opened" >"$work/opener/xdg-open"
chmod +x "$work/opener/xdg-open"
# The window manager keeps its session and log under the home folder: one of the test's own.
mkdir -p "$work/home-wm"
env -u XDG_CACHE_HOME -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME="$work/home-wm" openbox >/dev/null 2>&1 &
wm_pid=$!
sleep 1
env -u XDG_DATA_HOME HOME="$home" PATH="$work/opener:$PATH" gio launch /usr/share/applications/parvolin.desktop \
    "$work/order-x12.dat" >"$work/gui.log" 2>&1 &
gui_pid=$!
# The desktop program of this test, told by its home folder among every ParvolinGui of the machine (gio has
# handed it over and ended).
our_gui() { pgrep -x ParvolinGui | while read -r pid; do
    grep -qxz "HOME=$home" "/proc/$pid/environ" 2>/dev/null && echo "$pid"
done | grep .; }
gui_ended() { ! our_gui >/dev/null; }
title="Parvolin - [ $work/order-x12.dat ]"
window_titled() { xdotool search --onlyvisible --name "^Parvolin" 2>/dev/null | while read -r id; do
    [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$title" ] && echo "$id" && break
done | grep .; }
if wid=$(wait_for 60 window_titled && window_titled); then
    pass "the desktop entry starts ParvolinGui on the file: window \"$title\""
    check "its first start provisions config.db" wait_for 20 test -s "$user_folder/config.db"
    check "  ... and edid.db, from the installed dictionary" cmp -s "$user_folder/edid.db" /usr/share/parvolin/edid.db
    sleep 2 # the translation of the file ends
    import -window root "$shots/desktop-installed.png"
    # The menu opens before its item's mnemonic is typed.
    xdotool windowactivate --sync "$wid" key alt+h || true
    sleep 1
    xdotool key d || true
    if wait_for 20 test -s "$work/opened"; then
        check "Help > Documentation opens the installed manual (opened: $(head -1 "$work/opened"))" \
            test "$(head -1 "$work/opened")" = /usr/share/doc/parvolin/Parvolin.pdf
    else
        fail "Help > Documentation opened nothing"
    fi
    xdotool windowactivate --sync "$wid" key alt+x || true
    if wait_for 30 gui_ended; then
        pass "Alt+X ends the program"
    else
        fail "Alt+X did not end the program"
        kill $(our_gui) 2>/dev/null || true
    fi
else
    fail "no window titled \"$title\"; visible: $(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null |
        tr '\n' '|'); log: $(cat "$work/gui.log")"
    kill $(our_gui) 2>/dev/null || true
fi
wait "$gui_pid" 2>/dev/null || true
gui_pid=""

# The entry's icon as a menu shows it, at the sizes menus and docks use, with the entry's name.
name=$(sed -n 's/^Name=//p' /usr/share/applications/parvolin.desktop)
icon=$(sed -n 's/^Icon=//p' /usr/share/applications/parvolin.desktop)
icon_file=/usr/share/icons/hicolor/scalable/apps/$icon.svg
check "the entry's icon \"$icon\" is installed in the hicolor theme" test -s "$icon_file"
for size in 16 24 32 48 64 128; do
    rsvg-convert -w $size -h $size -b white "$icon_file" -o "$work/icon-$size.png"
done
/usr/bin/convert -background white "$work"/icon-{16,24,32,48,64,128}.png -gravity south +append \
    \( -size 400x40 -gravity center -font DejaVu-Sans -pointsize 20 "label:$name" \) -append \
    -bordercolor white -border 12 "$shots/desktop-entry-icon.png" 2>/dev/null ||
    /usr/bin/convert -background white "$work"/icon-{16,24,32,48,64,128}.png -gravity south +append \
        -bordercolor white -border 12 "$shots/desktop-entry-icon.png"
check "screenshots written" test -s "$shots/desktop-entry-icon.png"

# --- An upgrade: the same build with a higher version. The first user's folder holds the dictionary of an
# earlier release (another stamp in its header) and maps.
home="$work/home"
user_folder="$home/.local/share/ParvolinGui"
version=$(dpkg-deb -f "$package" Version)
newer="$version+1"
"$source_dir/packaging/debian/build-deb.sh" "$host_build" "$work/newer" "$newer" >/dev/null
python3 -c 'import sqlite3, sys; c = sqlite3.connect(sys.argv[1]); c.execute("PRAGMA user_version = 7"); c.close()' \
    "$user_folder/edid.db"
config_sum=$(sha256sum <"$user_folder/config.db")
chmod 0644 "$work/newer"/*.deb
apt_get install "$work/newer/parvolin_${newer}_$(dpkg --print-architecture).deb"
check "apt-get upgrades the package to $newer" test "$(dpkg-query -W -f='${Version}' parvolin)" = "$newer"
check "the upgrade converted the dictionary again" cmp -s /usr/share/parvolin/edid.db "$host_build/data/edid.db"
check "the upgrade leaves the user's folder alone" test "$(sha256sum <"$user_folder/config.db")" = "$config_sum"
as_user ParvolinProvision >"$work/provision-upgrade.console"
check "ParvolinProvision gives the user the new dictionary in place of the earlier one" \
    cmp -s "$user_folder/edid.db" /usr/share/parvolin/edid.db
check "  ... and says so" grep -q "^edid.db: replaced by the dictionary of /usr/share/parvolin/edid.db\$" \
    "$work/provision-upgrade.console"
check "  ... and keeps the maps" test "$(sha256sum <"$user_folder/config.db")" = "$config_sum"
as_user ParvolinBatch "-input=$work/order-x12.dat" "-output=$work/upgraded.csv" >/dev/null
check "after the upgrade ParvolinBatch writes the build's CSV" cmp -s "$work/upgraded.csv" "$work/expected.csv"

# --- Removal: every installed file goes; the user's folders stay as they were.
user_folder="$work/home-desktop/.local/share/ParvolinGui"
sum_before=$(sha256sum "$work/home/.local/share/ParvolinGui/config.db" | cut -d' ' -f1)
apt_get remove parvolin
status=$(dpkg-query -W -f='${Status}' parvolin 2>/dev/null || true)
check "apt-get removes the package and leaves no record of it (status: ${status:-none})" \
    test -z "$status" -o "$status" = "unknown ok not-installed"
left=""
while read -r path; do
    [ -f "$path" ] || [ -L "$path" ] || continue
    left="$left $path"
done <"$work/installed-paths"
check "no installed file is left${left:+:$left}" test -z "$left"
check "the converted dictionary is removed" test ! -e /usr/share/parvolin/edid.db
for folder in /usr/lib/parvolin /usr/share/parvolin /usr/share/doc/parvolin; do
    check "no folder $folder is left" test ! -e "$folder"
done
check "the per-user folder and its maps stay" \
    test "$(sha256sum "$work/home/.local/share/ParvolinGui/config.db" | cut -d' ' -f1)" = "$sum_before"
check "the desktop user's folder stays" test -s "$user_folder/config.db"

if [ $failures -ne 0 ]; then
    echo "$failures Debian package check(s) failed"
    exit 1
fi
echo "All Debian package checks passed; screenshots: $shots/desktop-installed.png $shots/desktop-entry-icon.png"
