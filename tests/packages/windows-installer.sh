#!/usr/bin/env bash
# The Windows installer under wine, in a fresh wine prefix of its own:
#   1. an older installer (0.0.9, with one file that the current version no longer ships) and the current one,
#      whose zip holds the same program files; neither holds a converted dictionary (no edid.db, no SQLite
#      database at all), both the dictionary's sources of data/ unchanged, with the UN directory's licence;
#   2. a silent install of the older one with /PATH: the files, the Start menu, the entry among the installed
#      programs and the system PATH;
#   3. the installed programs work: the install converted edid.db beside them (the Linux build's, byte for
#      byte), ParvolinProvision.exe makes the per-user folder, ParvolinBatch.exe (once by its full name, once
#      found through the PATH) writes the same CSVs as the Linux batch runner;
#   4. a silent upgrade to the current version: the files are the new ones and no old one stays, the dictionary
#      converted again, one entry among the installed programs with the new version, the PATH choice kept, the
#      per-user folder untouched; a per-user dictionary of an earlier release then gives way to the new one at
#      the next ParvolinProvision.exe, and the maps stay;
#   5. a silent uninstall: nothing of the install is left, the converted dictionary included, the PATH loses its
#      entry and no other, the per-user folder is untouched;
#   6. the zip, where no installer runs: ParvolinProvision.exe from its folder converts the sources it ships into
#      a new per-user folder;
#   7. the installer's and the uninstaller's pages on the screen, each photographed and its heading read back.
# One "ok:" or "FAIL:" line per check; the exit code is 1 when a check failed, 2 when something needed is missing.
#
#   tests/packages/windows-installer.sh [WINDOWS_BUILD [PACKAGES [HOST_BUILD]]]
#
# WINDOWS_BUILD (default build-windows) is a build of scripts/build --windows. PACKAGES, when given, holds the
# current installer to test (Parvolin-VERSION-setup.exe, as scripts/package makes it); without it the current
# installer is made from WINDOWS_BUILD with the project's version. HOST_BUILD (default build) is the Linux build
# whose batch runner gives the expected CSVs. The pictures go to PARVOLIN_SCREENSHOTS (default
# WINDOWS_BUILD/screenshots) as installer-<page>.png. Needs wine (64-bit), xvfb-run, xdotool, ImageMagick,
# makensis, zip, unzip and 7z; with tesseract, the pages' headings are read back too.
set -uo pipefail

source_dir=$(cd "$(dirname "$0")/../.." && pwd)
windows_build=$(cd "${1:-$source_dir/build-windows}" && pwd) || exit 2
packages=${2:-}
host_build=$(cd "${3:-$source_dir/build}" && pwd) || exit 2
shots=${PARVOLIN_SCREENSHOTS:-$windows_build/screenshots}

# The pages need a display of their own: start again under Xvfb.
if [ "${PARVOLIN_UNDER_XVFB:-}" != 1 ]; then
    PARVOLIN_UNDER_XVFB=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$windows_build" "$packages" "$host_build" \
        </dev/null
fi

for tool in wine wineserver winepath xdotool import makensis zip unzip 7z sha256sum; do
    command -v "$tool" >/dev/null || { echo "missing tool: $tool"; exit 2; }
done
for needed in "$windows_build/ParvolinBatch.exe" "$windows_build/ParvolinProvision.exe" \
    "$windows_build/BuildDictionary.exe" "$windows_build/edid.db" \
    "$host_build/batch/ParvolinBatch" "$host_build/storage/ParvolinProvision"; do
    [ -e "$needed" ] || { echo "missing: $needed"; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/parvolin-installer-test.XXXXXX")
# The home and temporary folders of wine and of the tools: the test's own (tests/windows/wine-run).
export TMPDIR=$work/tmp HOME=$work/home
unset XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME XDG_STATE_HOME
mkdir -p "$TMPDIR" "$HOME"
# No menu entries of the host's desktop for the shortcuts that the installer makes.
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export LC_ALL=C.UTF-8 # the file names' encoding under wine (tests/windows/wine-run)
cleanup() {
    wineserver -k >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

source "$source_dir/tests/support/checks.sh"

# Waits for every program of the prefix to end, at most $1 seconds; then ends them.
settle() {
    timeout "$1" wineserver -w || { fail "wine's programs did not end within $1 s"; wineserver -k; }
}

# The files of an install: the build's programs, the dictionary's sources of data/ under dictionary/, and what
# the install makes (Uninstall.exe, and edid.db, which is checked on its own).
program_files=(ParvolinBatch.exe ParvolinGui.exe ParvolinProvision.exe ParvolinRuntime.dll ParvolinRuntime.Net.dll
    BuildDictionary.exe Parvolin.pdf Uninstall.exe)
data_dir=$source_dir/data
source "$source_dir/packaging/windows/dictionary-files.sh"
# The file the programs were built from, for one name of an install.
built_file() {
    case $1 in
    dictionary/*) echo "$source_dir/data/${1#dictionary/}" ;;
    *) echo "$windows_build/$1" ;;
    esac
}
shipped_files=()
for name in "${program_files[@]}"; do
    [ "$name" = Uninstall.exe ] || shipped_files+=("$name")
done
shipped_files+=("${dictionary_files[@]/#/dictionary/}")
# The SQLite databases among the files of folder $1, by their names under it.
databases_in() {
    find "$1" -type f -exec sh -c 'head -c 15 "$1" | grep -q "^SQLite format 3" && echo "${1#$2/}"' sh {} "$1" \; |
        tr '\n' ' '
}
# Sets the stamp in the header of dictionary $1 to that of another release's sources.
make_earlier_release() {
    python3 -c 'import sqlite3, sys; c = sqlite3.connect(sys.argv[1]); c.execute("PRAGMA user_version = 7"); c.close()' "$1"
}

# --- 1. The installers and the zip.
old_version=0.0.9
stale_name=ParvolinReadme-0.0.9.txt
echo "a file that only version $old_version ships" >"$work/$stale_name"
packaging=$source_dir/packaging/windows/build-installer.sh
"$packaging" "$windows_build" "$work/old" "$old_version" "$work/$stale_name" >/dev/null ||
    { echo "the older installer could not be made"; exit 2; }
old_setup=$work/old/Parvolin-$old_version-setup.exe
if [ -n "$packages" ]; then
    new_setup=$(ls "$packages"/Parvolin-*-setup.exe 2>/dev/null | head -1)
    [ -n "$new_setup" ] || { echo "no Parvolin-VERSION-setup.exe in $packages"; exit 2; }
    version=${new_setup##*/Parvolin-}
    version=${version%-setup.exe}
else
    version=$("$source_dir/scripts/version")
    "$packaging" "$windows_build" "$work/new" "$version" >/dev/null ||
        { echo "the current installer could not be made"; exit 2; }
    new_setup=$work/new/Parvolin-$version-setup.exe
fi
echo "testing $new_setup (version $version), upgrading from $old_version"

# The zip beside the installer: the same program files in one folder Parvolin-VERSION.
zip_file=${new_setup%-setup.exe}-windows-x86_64.zip
if [ -f "$zip_file" ]; then
    mkdir "$work/zip"
    unzip -q "$zip_file" -d "$work/zip"
    listed=$(cd "$work/zip" && find . -type f | sort | tr '\n' ' ')
    wanted=$(for name in "${shipped_files[@]}"; do echo "./Parvolin-$version/$name"; done | sort | tr '\n' ' ')
    check "the zip holds Parvolin-$version/ with the program files and the dictionary's sources, nothing else" \
        test "$listed" = "$wanted"
    same=1
    for name in "${shipped_files[@]}"; do
        cmp -s "$work/zip/Parvolin-$version/$name" "$(built_file "$name")" || same=0
    done
    check "its files are the build's and data/'s" test $same -eq 1
    databases=$(databases_in "$work/zip")
    check "the zip holds no SQLite database${databases:+: $databases}" test -z "$databases"
else
    fail "no zip beside the installer: $zip_file"
fi

# The installers' own files, as 7-Zip reads an NSIS installer: the same, and no dictionary database among them.
for setup in "$old_setup" "$new_setup"; do
    mkdir -p "$work/unpacked-${setup##*/}"
    if 7z x -y -o"$work/unpacked-${setup##*/}" "$setup" >/dev/null 2>&1; then
        unpacked=$work/unpacked-${setup##*/}
        check "${setup##*/} holds no edid.db" test -z "$(find "$unpacked" -iname 'edid.db*')"
        databases=$(databases_in "$unpacked")
        check "${setup##*/} holds no SQLite database${databases:+: $databases}" test -z "$databases"
        same=1
        for name in "${dictionary_files[@]}"; do
            cmp -s "$unpacked/dictionary/$name" "$source_dir/data/$name" || same=0
        done
        check "${setup##*/} holds the dictionary's sources of data/ unchanged, the UN directory's licence too" \
            test $same -eq 1
    else
        fail "7z cannot read ${setup##*/}"
    fi
done

# --- The machine.
# wine-boot waits for the prefix's programs to end.
"$source_dir/tests/windows/wine-boot" --here "$WINEPREFIX" || fail "the wine prefix could not be set up"
drive_c=$WINEPREFIX/drive_c
install_win='C:\Program Files\Parvolin'
install_dir="$drive_c/Program Files/Parvolin"
menu_dir="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Parvolin"
roaming=$(ls -d "$drive_c"/users/*/AppData/Roaming | grep -v /Public/ | head -1)
user_folder="$roaming/ParvolinGui"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Parvolin'
environment_key='HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment'
shortcuts=("Parvolin.lnk" "Parvolin Manual.lnk" "Uninstall Parvolin.lnk")

# The line of value $2 of registry key $1 (the 64-bit view): name, type, data.
reg_line() { wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | grep -E "^ +$2 +REG_" | head -1; }
# The data of that value, empty when there is none.
reg_value() { reg_line "$1" "$2" | sed -E 's/^ +[^ ]+ +REG_[A-Z_]+ *//'; }
# Its type, such as REG_SZ.
reg_type() { reg_line "$1" "$2" | awk '{print $2}'; }
key_exists() { wine reg query "$1" >/dev/null 2>&1; }
# The number of entries among the installed programs named Parvolin, in both registry views.
uninstall_entries() {
    { wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null
      wine reg query 'HKLM\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null; } |
        tr -d '\r' | grep -cE '^ +DisplayName +REG_SZ +Parvolin$'
}
system_path() { reg_value "$environment_key" Path; }
# The number of entries of the system PATH that name the install folder.
path_entries() {
    local count=0 entry
    IFS=';' read -r -a entries <<<"$(system_path)"
    for entry in "${entries[@]}"; do
        entry=${entry%\\}
        [ "${entry,,}" = "${install_win,,}" ] && count=$((count + 1))
    done
    echo $count
}
# A checksum of every file in the per-user folder, names included.
user_folder_sum() { (cd "$user_folder" && find . -type f -print0 | sort -z | xargs -0 sha256sum | sha256sum); }
# Whether config.db and the whole per-user folder are what they were before the upgrade.
same_config() { [ -f "$user_folder/config.db" ] && [ "$(sha256sum <"$user_folder/config.db")" = "$config_sum" ]; }
same_user_folder() { [ -d "$user_folder" ] && [ "$(user_folder_sum)" = "$user_sum" ]; }
# Sets the system PATH to $1, as a user editing it would.
set_system_path() { wine reg add "$environment_key" /v Path /t REG_EXPAND_SZ /d "$1" /f >/dev/null 2>&1; }

# The checks of an installed version $1 that ships the extra file $2 (or none).
check_installed() {
    local name missing=() differing=()
    for name in Uninstall.exe "${shipped_files[@]}"; do
        [ -f "$install_dir/$name" ] || missing+=("$name")
        [ "$name" = Uninstall.exe ] || cmp -s "$install_dir/$name" "$(built_file "$name")" || differing+=("$name")
    done
    [ ${#missing[@]} -eq 0 ] && pass "the program files and the dictionary's sources are installed" ||
        fail "not installed: ${missing[*]}"
    [ ${#differing[@]} -eq 0 ] && pass "they are the build's and data/'s files" ||
        fail "differ from the build: ${differing[*]}"
    check "the install converted the dictionary: edid.db, the Linux build's, byte for byte" \
        cmp -s "$install_dir/edid.db" "$windows_build/edid.db"
    if [ -n "$2" ]; then
        check "$2 of version $1 is installed" test -f "$install_dir/$2"
    else
        check "no file of the older version is left ($stale_name)" test ! -e "$install_dir/$stale_name"
    fi
    missing=()
    for name in "${shortcuts[@]}"; do
        [ -f "$menu_dir/$name" ] || missing+=("$name")
    done
    [ ${#missing[@]} -eq 0 ] && pass "Start menu entries for all users: ${shortcuts[*]}" ||
        fail "missing in the Start menu: ${missing[*]}"
    check "the Start menu's Parvolin starts ParvolinGui.exe" grep -qa ParvolinGui.exe "$menu_dir/Parvolin.lnk"
    check "the Start menu's manual is Parvolin.pdf" grep -qa Parvolin.pdf "$menu_dir/Parvolin Manual.lnk"

    local entries
    entries=$(uninstall_entries)
    check "one entry among the installed programs (found $entries)" test "$entries" = 1
    local value expected wrong=0
    for pair in "DisplayName=Parvolin" "DisplayVersion=$1" "Publisher=The Parvolin developers" \
        "InstallLocation=$install_win" "DisplayIcon=$install_win\\ParvolinGui.exe,0" \
        "UninstallString=\"$install_win\\Uninstall.exe\"" \
        "QuietUninstallString=\"$install_win\\Uninstall.exe\" /S" "NoModify=0x1" "NoRepair=0x1"; do
        value=$(reg_value "$uninstall_key" "${pair%%=*}")
        expected=${pair#*=}
        [ "$value" = "$expected" ] || { fail "${pair%%=*} is \"$value\", not \"$expected\""; wrong=1; }
    done
    [ $wrong -eq 1 ] || pass "the entry's values: DisplayName, DisplayVersion $1, Publisher, locations, commands"
    # EstimatedSize is in KiB: the sum of the installed files' sizes.
    local size bytes
    size=$(($(reg_value "$uninstall_key" EstimatedSize)))
    bytes=$(find "$install_dir" -type f -printf '%s\n' | awk '{ sum += $1 } END { print sum + 0 }')
    local difference=$((size - bytes / 1024))
    check "EstimatedSize $size KiB is the files' $((bytes / 1024)) KiB" test $difference -ge -1 -a $difference -le 1
}

# --- 2. A first install of the older version, silent, with the folder on the PATH.
path_before=$(system_path)
check "the fresh prefix has a system PATH" test -n "$path_before"
check "the fresh prefix has no per-user folder" test ! -e "$user_folder"
status=0
timeout 120 wine "$old_setup" /S /PATH || status=$?
settle 60
check "the older installer /S /PATH ends with exit code 0 ($status)" test $status -eq 0
check_installed "$old_version" "$stale_name"
check "the system PATH names the folder once" test "$(path_entries)" = 1
path_installed=$(system_path)
check "the PATH entry was added after the others" test "$path_installed" = "$path_before;$install_win"
check "the PATH stays REG_EXPAND_SZ" test "$(reg_type "$environment_key" Path)" = REG_EXPAND_SZ

# --- 3. The installed programs: provisioning, then the batch runner on the examples.
status=0
wine "$install_win\\ParvolinProvision.exe" >/dev/null 2>&1 || status=$?
check "ParvolinProvision.exe ends with exit code 0 ($status)" test $status -eq 0
check "it made config.db in %APPDATA%\\ParvolinGui" test -f "$user_folder/config.db"
check "its edid.db is the installed dictionary" cmp -s "$user_folder/edid.db" "$install_dir/edid.db"

expected=$work/expected
"$host_build/storage/ParvolinProvision" --dictionary "$windows_build/edid.db" "$expected/ParvolinGui" >/dev/null
mkdir -p "$work/files"
number=0
for example in "$source_dir"/examples/*.edi; do
    number=$((number + 1))
    name=${example##*/}
    cp "$example" "$work/files/"
    XDG_DATA_HOME="$expected" "$host_build/batch/ParvolinBatch" -validate "-input=$work/files/$name" \
        "-output=$expected/${name%.edi}.csv" >/dev/null
    input=$(winepath -w "$work/files/$name")
    output=$(winepath -w "$work/files/${name%.edi}.csv")
    status=0
    if [ $number -eq 1 ]; then
        how="by its full name"
        wine "$install_win\\ParvolinBatch.exe" -validate "-input=$input" "-output=$output" >/dev/null 2>&1 ||
            status=$?
    else
        # A new process reads the PATH from the registry; cmd finds the program through it. The names are given
        # from the files' folder: quotes within "cmd /c" do not survive wine's command line.
        how="through the PATH"
        wine cmd /c "cd /d $(winepath -w "$work/files") && ParvolinBatch.exe -validate -input=$name \
            -output=${name%.edi}.csv" >/dev/null 2>&1 || status=$?
    fi
    check "ParvolinBatch.exe $how translates $name (exit code $status)" test $status -eq 0
    if [ -s "$work/files/${name%.edi}.csv" ]; then
        check "its CSV is the Linux batch runner's, byte for byte" \
            cmp -s "$work/files/${name%.edi}.csv" "$expected/${name%.edi}.csv"
    else
        fail "no CSV of $name"
    fi
done

# --- 4. The upgrade to the current version, silent, without naming the PATH option. The user has put a folder of
# their own on the PATH meanwhile. The old version's uninstaller takes its entry away and the new installer adds
# it again, after the user's.
user_entry='C:\Tools'
set_system_path "$path_installed;$user_entry"
echo "the user's own file" >"$user_folder/marker.txt"
user_sum=$(user_folder_sum)
config_sum=$(sha256sum <"$user_folder/config.db")
status=0
timeout 120 wine "$new_setup" /S || status=$?
settle 60
check "the current installer /S over version $old_version ends with exit code 0 ($status)" test $status -eq 0
check_installed "$version" ""
check "the PATH choice of the installed version is kept: the folder named once" test "$(path_entries)" = 1
check "the rest of the PATH is unchanged" test "$(system_path)" = "$path_before;$user_entry;$install_win"
check "config.db with the maps of step 3 is unchanged" same_config
check "the per-user folder is untouched (marker.txt and all)" same_user_folder
# The user's dictionary came from an earlier release: the next provisioning brings the new one.
make_earlier_release "$user_folder/edid.db"
status=0
wine "$install_win\\ParvolinProvision.exe" >"$work/provision-upgrade.console" 2>&1 || status=$?
check "ParvolinProvision.exe after the upgrade ends with exit code 0 ($status)" test $status -eq 0
check "  ... and gives the user the new dictionary in place of the earlier one" \
    cmp -s "$user_folder/edid.db" "$install_dir/edid.db"
check "  ... and keeps the maps" same_config
user_sum=$(user_folder_sum)

# --- 5. The silent uninstall. The uninstaller runs from a copy of itself and returns at once: wait for wine. One
# more folder of the user's after the install's entry, with a trailing "\", so that the entry goes from between
# two others.
other_entry='D:\Other\'
set_system_path "$path_before;$user_entry;$install_win;$other_entry"
status=0
timeout 60 wine "$install_win\\Uninstall.exe" /S || status=$?
settle 60
check "Uninstall.exe /S ends with exit code 0 ($status)" test $status -eq 0
check "the program folder is gone" test ! -e "$install_dir"
check "the Start menu folder is gone" test ! -e "$menu_dir"
check "the uninstall entry is gone" bash -c "! wine reg query '$uninstall_key' >/dev/null 2>&1"
check "no entry among the installed programs is named Parvolin" test "$(uninstall_entries)" = 0
check "the system PATH lost the install's entry and nothing else" \
    test "$(system_path)" = "$path_before;$user_entry;$other_entry"
check "the PATH stays REG_EXPAND_SZ" test "$(reg_type "$environment_key" Path)" = REG_EXPAND_SZ
check "config.db is unchanged" same_config
check "the per-user folder is untouched" same_user_folder

# --- 6. The zip, where no installer runs: provisioning from its folder converts the sources it ships.
if [ -d "$work/zip/Parvolin-$version" ]; then
    zip_user="$work/zip-user/ParvolinGui"
    status=0
    wine "$(winepath -w "$work/zip/Parvolin-$version/ParvolinProvision.exe")" "$(winepath -w "$zip_user")" \
        >"$work/provision-zip.console" 2>&1 || status=$?
    check "ParvolinProvision.exe from the zip ends with exit code 0 ($status)" test $status -eq 0
    check "  ... and converts the dictionary's sources into the per-user folder: the Linux build's dictionary" \
        cmp -s "$zip_user/edid.db" "$windows_build/edid.db"
    check "  ... and writes nothing into the zip's folder" test ! -e "$work/zip/Parvolin-$version/edid.db"
    make_earlier_release "$zip_user/edid.db"
    config_before=$(sha256sum <"$zip_user/config.db")
    wine "$(winepath -w "$work/zip/Parvolin-$version/ParvolinProvision.exe")" "$(winepath -w "$zip_user")" \
        >/dev/null 2>&1
    check "  ... and, from a newer zip, replaces a dictionary of an earlier release, keeping the maps" \
        bash -c "cmp -s '$zip_user/edid.db' '$windows_build/edid.db' && [ \"\$(sha256sum <'$zip_user/config.db')\" = '$config_before' ]"
fi

# --- 7. The pages, installed and uninstalled by hand, with the components as they are by default.
path_before=$(system_path)
mkdir -p "$shots"

# Waits up to $1 seconds for the command after it to succeed, however long each try takes (reading a page takes
# about a second).
wait_seconds() {
    local end=$((SECONDS + $1))
    shift
    while [ $SECONDS -lt $end ]; do
        "$@" && return 0
        sleep 0.3
    done
    return 1
}
# The visible window titled $1, on stdout. The uninstaller's title ends with a space, which is set aside.
window_titled() {
    local id name
    for id in $(xdotool search --onlyvisible --name "$1" 2>/dev/null); do
        name=$(xdotool getwindowname "$id" 2>/dev/null)
        [ "${name%"${name##*[! ]}"}" = "$1" ] && { echo "$id"; return 0; }
    done
    return 1
}
# The text of window $1 as tesseract reads it, without white space.
window_text() {
    import -window "$1" "$work/page.png" 2>/dev/null || return 1
    convert "$work/page.png" -resize 200% "$work/page-large.png" 2>/dev/null
    tesseract "$work/page-large.png" - 2>/dev/null | tr -d ' \n'
}
shows() { [[ "$(window_text "$1")" == *"$2"* ]]; }
# Waits for window $1 to show page $2 (its heading $3, read back when tesseract is there, else a pause), then
# photographs the window as installer-$2.png.
photograph() {
    local wid=$1 page=$2 heading=$3
    if command -v tesseract >/dev/null; then
        if wait_seconds 30 shows "$wid" "${heading// /}"; then
            pass "the $page page reads \"$heading\""
        else
            fail "the $page page does not read \"$heading\": $(window_text "$wid")"
        fi
    else
        sleep 3
    fi
    if import -window "$wid" "$shots/installer-$page.png" 2>/dev/null; then
        pass "photographed the $page page"
    else
        fail "no picture of the $page page"
    fi
}
press() { xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1"; xdotool key "$2"; }

wine "$new_setup" >/dev/null 2>&1 &
setup_pid=$!
if wid=$(wait_for 60 window_titled "Parvolin Setup" && window_titled "Parvolin Setup"); then
    photograph "$wid" welcome "Welcome to Parvolin Setup"
    press "$wid" Return
    photograph "$wid" components "Choose Components"
    press "$wid" Return
    photograph "$wid" directory "Choose Install Location"
    press "$wid" Return
    photograph "$wid" finish "Completing Parvolin Setup"
    # Finish without starting the program.
    press "$wid" alt+r
    press "$wid" Return
    wait_for 30 bash -c "! kill -0 $setup_pid 2>/dev/null" || fail "the installer stays open after Finish"
    check "the installer by hand installed ParvolinGui.exe" test -f "$install_dir/ParvolinGui.exe"
    check "by default the PATH is left alone" test "$(system_path)" = "$path_before"
else
    fail "no window \"Parvolin Setup\"; visible: $(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null |
        tr '\n' '|')"
fi
kill "$setup_pid" 2>/dev/null
wait "$setup_pid" 2>/dev/null

if [ -f "$install_dir/Uninstall.exe" ]; then
    wine "$install_win\\Uninstall.exe" >/dev/null 2>&1
    if wid=$(wait_for 60 window_titled "Parvolin Uninstall" && window_titled "Parvolin Uninstall"); then
        photograph "$wid" uninstall "Uninstall Parvolin"
        press "$wid" Return
        photograph "$wid" uninstalled "Uninstallation Complete"
        press "$wid" Return
    else
        fail "no window \"Parvolin Uninstall\""
        wineserver -k
    fi
    settle 30
    check "the uninstaller by hand removed the program folder" test ! -e "$install_dir"
fi

if [ $failures -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "All installer checks under wine passed; pictures of the pages in $shots"
