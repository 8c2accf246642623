#!/usr/bin/env bash
# Builds the Debian package parvolin_<version>_<architecture>.deb from a finished Linux build:
#
#   packaging/debian/build-deb.sh BUILD_DIR OUTPUT_DIR VERSION
#
# The files are those `cmake --install` puts under /usr (packaging/linux/CMakeLists.txt), stripped; the
# dependencies are the distribution's libraries the programs link, as dpkg-shlibdeps finds them. The dictionary
# ships as its sources, unchanged (the UN/EDIFACT directory's licence allows passing on the original files, not a
# converted directory); the maintainer scripts beside this one convert them at install (postinst) and remove the
# result (prerm). The maintainer
# field comes from PARVOLIN_MAINTAINER when it is set. Needs dpkg-dev.
set -euo pipefail

[ $# -eq 3 ] || { echo "usage: $0 BUILD_DIR OUTPUT_DIR VERSION" >&2; exit 2; }
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
mkdir -p "$2"
output=$(cd "$2" && pwd)
version=$3
maintainer=${PARVOLIN_MAINTAINER:-Parvolin developers <parvolin@example.org>}
architecture=$(dpkg --print-architecture)

work=$(mktemp -d "${TMPDIR:-/tmp}/parvolin-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT
root="$work/root"

# The installed tree, with the permissions a package carries whatever the build machine's umask.
DESTDIR="$root" cmake --install "$build" --prefix /usr --strip >/dev/null
for needed in usr/bin/ParvolinBatch usr/bin/ParvolinGui usr/bin/ParvolinProvision usr/lib/parvolin/BuildDictionary \
    usr/share/parvolin/dictionary/untdid-d01b/UNCL.01B usr/share/parvolin/dictionary/untdid-d01b/LICENAGR.TXT \
    usr/share/parvolin/dictionary/x12/codes.tsv usr/share/doc/parvolin/Parvolin.pdf usr/lib/parvolin/libParvolinRuntime.so \
    usr/lib/parvolin/ParvolinRuntime.Net.dll usr/share/man/man1/ParvolinBatch.1; do
    [ -e "$root/$needed" ] || { echo "missing from the build: /$needed" >&2; exit 1; }
done
# No dictionary database: the package converts it where it is installed.
if [ -e "$root/usr/share/parvolin/edid.db" ]; then
    echo "the build installs a converted dictionary: /usr/share/parvolin/edid.db" >&2
    exit 1
fi
find "$root" -type d -exec chmod 0755 {} +
find "$root" -type f -exec chmod 0644 {} +
chmod 0755 "$root"/usr/bin/* "$root/usr/lib/parvolin/BuildDictionary"

# Documentation as Debian keeps it: compressed manual pages, the copyright notices, the changelog.
gzip -9n "$root"/usr/share/man/man1/*.1
doc="$root/usr/share/doc/parvolin"
{
    cat "$source_dir/packaging/debian/copyright.in"
    for licence in "UN/EDIFACT Directory:data/untdid-d01b/LICENAGR.TXT" "pyx12:data/x12/licenses/pyx12-LICENSE.txt" \
        "stupidedi:data/x12/licenses/stupidedi-LICENSE" "OBOE:data/x12/licenses/oboe-LICENSE"; do
        printf '\n==== %s ====\n\n' "${licence%%:*}"
        tr -d '\r' < "$source_dir/${licence#*:}"
    done
    printf '\nOn Debian systems the Apache License 2.0 is in /usr/share/common-licenses/Apache-2.0.\n'
} > "$doc/copyright"
{
    echo "parvolin ($version) unstable; urgency=medium"
    echo
    echo "  * Parvolin $version."
    echo
    echo " -- $maintainer  $(date -R -d "@${SOURCE_DATE_EPOCH:-$(git -C "$source_dir" log -1 --format=%ct 2>/dev/null || date +%s)}")"
} | gzip -9n > "$doc/changelog.gz"
chmod 0644 "$doc/copyright" "$doc/changelog.gz"

# The libraries of the distribution that the programs and the component link (libc, libstdc++, SQLite, the
# wxWidgets GTK libraries), as package dependencies.
mkdir -p "$work/shlibs/debian"
printf 'Source: parvolin\n\nPackage: parvolin\nArchitecture: any\n' > "$work/shlibs/debian/control"
depends=$(cd "$work/shlibs" && dpkg-shlibdeps -O -e"$root/usr/bin/ParvolinBatch" -e"$root/usr/bin/ParvolinGui" \
    -e"$root/usr/bin/ParvolinProvision" -e"$root/usr/lib/parvolin/BuildDictionary" \
    -e"$root/usr/lib/parvolin/libParvolinRuntime.so" 2>/dev/null |
    sed -n 's/^shlibs:Depends=//p')
[ -n "$depends" ] || { echo "dpkg-shlibdeps found no dependencies" >&2; exit 1; }

mkdir -p "$root/DEBIAN"
installed_size=$(du -sk --exclude=DEBIAN "$root" | cut -f1)
sed -e "s/@VERSION@/$version/" -e "s/@ARCHITECTURE@/$architecture/" -e "s/@DEPENDS@/$depends/" \
    -e "s/@MAINTAINER@/$maintainer/" -e "s/@INSTALLED_SIZE@/$installed_size/" \
    "$source_dir/packaging/debian/control.in" > "$root/DEBIAN/control"
(cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum) > "$root/DEBIAN/md5sums"
for script in postinst prerm; do
    install -m 0755 "$source_dir/packaging/debian/$script" "$root/DEBIAN/$script"
done
chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"

package="$output/parvolin_${version}_${architecture}.deb"
dpkg-deb --root-owner-group -Zxz --build "$root" "$package" >/dev/null
echo "$package"
