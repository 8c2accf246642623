#!/usr/bin/env bash
# Makes the two Windows downloads of a Windows build (scripts/build --windows):
#   OUTPUT_DIR/Parvolin-VERSION-setup.exe            the installer (Parvolin.nsi beside this script)
#   OUTPUT_DIR/Parvolin-VERSION-windows-x86_64.zip   the same program files in a folder Parvolin-VERSION/, for
#                                                    users who may not install programs
#
#   packaging/windows/build-installer.sh WINDOWS_BUILD_DIR OUTPUT_DIR VERSION [FILE...]
#
# VERSION is the project's version (e.g. 0.1). Further FILEs are shipped beside the programs. Both downloads are
# made from one staged copy of the files, so that they hold the same bytes. The dictionary ships as its sources,
# unchanged, in the folder dictionary/ (the UN/EDIFACT directory's licence allows passing on the original files,
# not a converted directory), with the converter BuildDictionary.exe: the installer converts them into edid.db
# beside the programs, and from the zip ParvolinProvision.exe and the desktop program's first start convert them
# into the per-user folder. Needs makensis (NSIS 3) and zip;
# ImageMagick, if installed, draws the picture of the installer's welcome page.
# Exit code 0 on success, 1 when a file or tool is missing or a step fails, 2 on a usage error.
set -euo pipefail

if [ $# -lt 3 ]; then
    echo "usage: $0 WINDOWS_BUILD_DIR OUTPUT_DIR VERSION [FILE...]" >&2
    exit 2
fi
build=$1
output=$2
version=$3
shift 3
if ! [[ $version =~ ^[0-9]+(\.[0-9]+){0,3}$ ]]; then
    echo "VERSION must be one to four numbers separated by dots, not \"$version\"" >&2
    exit 2
fi
script_dir=$(cd "$(dirname "$0")" && pwd)

# The files of an install, all made by the Windows build.
program_files=(ParvolinBatch.exe ParvolinGui.exe ParvolinProvision.exe ParvolinRuntime.dll ParvolinRuntime.Net.dll
    BuildDictionary.exe Parvolin.pdf)
sources=()
for name in "${program_files[@]}"; do
    sources+=("$build/$name")
done
sources+=("$@")
# The dictionary's sources as data/ of the source tree holds them, by their paths under dictionary/.
data_dir="$script_dir/../../data"
source "$script_dir/dictionary-files.sh"
missing=0
for file in "${sources[@]}" "${dictionary_files[@]/#/$data_dir/}"; do
    if [ ! -f "$file" ]; then
        echo "missing: $file" >&2
        missing=1
    fi
done
for tool in makensis zip; do
    command -v "$tool" >/dev/null || { echo "missing tool: $tool" >&2; missing=1; }
done
[ $missing -eq 0 ] || exit 1

mkdir -p "$output"
output=$(cd "$output" && pwd)
stage=$(mktemp -d "${TMPDIR:-/tmp}/parvolin-installer.XXXXXX")
trap 'rm -rf "$stage"' EXIT
folder="$stage/Parvolin-$version"
mkdir "$folder"
names=()
for file in "${sources[@]}"; do
    name=${file##*/}
    # The name is written into the installer's script between quotes, where "$" would start a variable.
    if [[ $name == *[\$\"\`]* ]]; then
        echo "a file name with \$, \" or \` cannot be installed: $name" >&2
        exit 1
    fi
    if [ -e "$folder/$name" ]; then
        echo "two files named $name" >&2
        exit 1
    fi
    cp "$file" "$folder/$name"
    names+=("$name")
done
for folder_name in "${dictionary_folders[@]}"; do
    mkdir -p "$folder/dictionary/$folder_name"
done
for file in "${dictionary_files[@]}"; do
    cp "$data_dir/$file" "$folder/dictionary/$file"
done

# The installer's list of files: what it installs and what its uninstaller deletes, the same names.
list="$stage/files.nsh"
{
    echo "; The files of Parvolin $version, listed by build-installer.sh."
    echo "!macro PARVOLIN_INSTALL_FILES"
    echo '    SetOutPath "$INSTDIR"'
    printf '    File "${SOURCE}/%s"\n' "${names[@]}"
    for folder_name in "${dictionary_folders[@]}"; do
        echo "    SetOutPath \"\$INSTDIR\\dictionary\\${folder_name//\//\\}\""
        for file in "${dictionary_files[@]}"; do
            if [ "${file%/*}" = "$folder_name" ]; then echo "    File \"\${SOURCE}/dictionary/$file\""; fi
        done
    done
    echo '    SetOutPath "$INSTDIR"'
    echo "!macroend"
    echo "!macro PARVOLIN_DELETE_FILES"
    printf '    Delete "$INSTDIR\\%s"\n' "${names[@]}"
    for file in "${dictionary_files[@]}"; do
        echo "    Delete \"\$INSTDIR\\dictionary\\${file//\//\\}\""
    done
    for ((i = ${#dictionary_folders[@]} - 1; i >= 0; i--)); do
        echo "    RMDir \"\$INSTDIR\\dictionary\\${dictionary_folders[i]//\//\\}\""
    done
    echo '    RMDir "$INSTDIR\dictionary"'
    echo "!macroend"
} >"$list"

# The picture of the welcome and finish pages: the program's icon (the largest image of desktop/ParvolinGui.ico)
# on a ground that fades to white at its right edge, where the page's text begins, drawn with ImageMagick.
# Without ImageMagick the installer shows NSIS's own picture.
icon="$script_dir/../../desktop/ParvolinGui.ico"
bitmap=()
if command -v convert >/dev/null && command -v identify >/dev/null; then
    largest=$(identify -format '%w %p\n' "$icon" | sort -n | tail -1)
    filter=()
    [ "${largest%% *}" -ge 128 ] || filter=(-filter point)
    if convert -size 314x164 gradient:'#ffffff'-'#dfe8f5' -rotate 90 \
        \( "$icon[${largest##* }]" "${filter[@]}" -resize 128x128 \) -gravity north -geometry +0+60 -composite \
        \( -background none -fill '#1f3f6e' -font DejaVu-Sans-Bold -pointsize 22 label:Parvolin \) \
        -gravity north -geometry +0+200 -composite -alpha off -type TrueColor "BMP3:$stage/wizard.bmp" 2>/dev/null; then
        bitmap=("-DWIZARD_BITMAP=$stage/wizard.bmp")
    else
        echo "note: the welcome page's picture could not be made; NSIS's own is used" >&2
    fi
else
    echo "note: no ImageMagick; the welcome page shows NSIS's own picture" >&2
fi

setup="$output/Parvolin-$version-setup.exe"
zip_file="$output/Parvolin-$version-windows-x86_64.zip"
rm -f "$setup" "$zip_file"
makensis -V2 -NOCD "-DVERSION=$version" "-DSOURCE=$folder" "-DFILE_LIST=$list" "-DOUTFILE=$setup" \
    "${bitmap[@]}" "$script_dir/Parvolin.nsi"
(cd "$stage" && zip -q -r -X "$zip_file" "Parvolin-$version")

echo "$setup"
echo "$zip_file"
