#!/usr/bin/env bash
# The Windows desktop program under wine and Xvfb, in a fresh wine prefix:
#   - a first start with a file on its command line provisions %APPDATA%\ParvolinGui (config.db, and edid.db as a
#     copy of the dictionary beside the program), shows the window titled with the file, and writes the CSV that
#     its settings (config.ini) ask for, byte for byte the batch runner's CSV of the same file and settings;
#   - Alt+X closes the window and the program ends with exit code 0;
#   - a second start translates a file with a non-ASCII name into an output file with a non-ASCII name;
#   - Help > Documentation without a PDF viewer answers with the "ERROR. " box, and with the manual missing too.
# A screenshot of the first start is left as desktop-wine.png in the Windows build folder.
#
#   tests/windows/desktop-under-wine.sh [WINDOWS_BUILD [HOST_BUILD]]
#
# WINDOWS_BUILD (default build-windows) holds ParvolinGui.exe with edid.db and Parvolin.pdf beside it; HOST_BUILD
# (default build) is the Linux build whose ParvolinBatch and ParvolinProvision give the expected CSVs. When
# WINDOWS_BUILD holds ParvolinBatch.exe too, its CSVs of the same files under wine must be the same bytes. Needs
# wine, xvfb-run, xdotool and ImageMagick; with tesseract, the message boxes' texts are read back too.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/../.." && pwd)
windows_build=$(cd "${1:-$source_dir/build-windows}" && pwd)
host_build=$(cd "${2:-$source_dir/build}" && pwd)

# Everything below needs a display of its own: start again under Xvfb.
if [ "${3:-}" != "--under-xvfb" ]; then
    exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$windows_build" "$host_build" --under-xvfb
fi

for needed in "$windows_build/ParvolinGui.exe" "$windows_build/edid.db" "$windows_build/Parvolin.pdf" \
    "$host_build/batch/ParvolinBatch" "$host_build/storage/ParvolinProvision"; do
    [ -e "$needed" ] || { echo "missing: $needed"; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/parvolin-desktop-wine.XXXXXX")
# The home and temporary folders of wine and of the tools: the test's own (tests/windows/wine-run).
export TMPDIR=$work/tmp HOME=$work/home
unset XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME XDG_STATE_HOME
mkdir -p "$TMPDIR" "$HOME"
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export LC_ALL=C.UTF-8 # the file names' encoding under wine (tests/windows/wine-run)
cleanup() {
    wineserver -k >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

# The program with the files that lie beside it, in a folder of the test's own (the manual is taken away later).
mkdir -p "$work/program"
cp "$windows_build/ParvolinGui.exe" "$windows_build/edid.db" "$windows_build/Parvolin.pdf" "$work/program/"
gui="$work/program/ParvolinGui.exe"

source "$source_dir/tests/support/checks.sh"

# The id of the visible window whose title is exactly $1, on stdout.
window_titled() {
    local id
    for id in $(xdotool search --onlyvisible --name "^Parvolin|^Message$" 2>/dev/null); do
        if [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$1" ]; then
            echo "$id"
            return 0
        fi
    done
    return 1
}

"$source_dir/tests/windows/wine-boot" --here "$WINEPREFIX"
# A machine without a PDF viewer: wine hands .pdf files to its browser bridge unless the association is gone.
wine reg delete 'HKCR\.pdf' /f >/dev/null 2>&1
wineserver -w
roaming=$(ls -d "$WINEPREFIX"/drive_c/users/*/AppData/Roaming | grep -v /Public/ | head -1)
user_folder="$roaming/ParvolinGui"
[ ! -e "$user_folder" ] || fail "the fresh prefix already has a ParvolinGui folder"

# The settings of the first start: CSV with its line of column names into out.csv; the rest the desktop's
# defaults (validation on, envelope and qualifier fields off, the column widths).
mkdir -p "$work/files" "$user_folder"
cp "$source_dir/examples/x12-850-purchase-order.edi" "$work/files/"
cp "$source_dir/examples/x12-850-purchase-order.edi" "$work/files/bestätigung.edi"
write_settings() { # output file (a Windows path)
    printf 'validate=true\r\nenvelopeFields=false\r\nqualifierFields=false\r\nverticalView=true\r\n' \
        >"$user_folder/config.ini"
    printf 'autoSelectMap=true\r\ncurrMapName=\r\ncurrOutputFormat=CSV\r\ncurrOutputFile=%s\r\n' "$1" \
        >>"$user_folder/config.ini"
    printf 'firstColSize=250\r\nautoSizeFirst=true\r\ndataColsSize=200\r\n' >>"$user_folder/config.ini"
}
write_settings "$(winepath -w "$work/files/out.csv")"

# The expected CSVs: the Linux batch runner over a fresh per-user folder with the same dictionary, the same two
# files in the same order, so that the second one finds the map the first one made.
expected="$work/expected"
"$host_build/storage/ParvolinProvision" --dictionary "$windows_build/edid.db" "$expected/ParvolinGui" >/dev/null
batch() { XDG_DATA_HOME="$expected" "$host_build/batch/ParvolinBatch" -validate "-input=$1" "-output=$2" >/dev/null; }
batch "$work/files/x12-850-purchase-order.edi" "$expected/first.csv"
batch "$work/files/bestätigung.edi" "$expected/second.csv"

# Starts the program on $1 (a Windows path) in the background; its process id in gui_pid.
start_gui() {
    wine "$gui" "$1" >"$work/gui.log" 2>&1 &
    gui_pid=$!
}

# Closes the window $1 with Alt+X and checks that the program ends with exit code 0.
close_with_alt_x() {
    xdotool windowfocus --sync "$1" key alt+x
    local waited=0
    while kill -0 "$gui_pid" 2>/dev/null && [ $waited -lt 150 ]; do
        sleep 0.2
        waited=$((waited + 1))
    done
    if kill -0 "$gui_pid" 2>/dev/null; then
        fail "Alt+X did not end the program"
        kill "$gui_pid" 2>/dev/null || true
        return
    fi
    local status=0
    wait "$gui_pid" || status=$?
    [ $status -eq 0 ] && pass "Alt+X ends the program with exit code 0" || fail "exit code $status after Alt+X"
}

# Help > Documentation in window $1 shows the "ERROR. " box ($2 says when) whose text ends with $3 (read back
# with tesseract when it is installed), and Enter closes the box.
help_answers() {
    xdotool windowfocus --sync "$1" key alt+h key d
    local box
    if box=$(wait_for 20 window_titled "Message" && window_titled "Message"); then
        pass "Documentation $2 shows the \"ERROR. \" box"
        if command -v tesseract >/dev/null; then
            sleep 0.5
            import -window "$box" "$work/box.png"
            /usr/bin/convert "$work/box.png" -resize 300% "$work/box-large.png"
            # Compared without white space, which the reading may add or drop.
            local text expected_text
            text=$(tesseract "$work/box-large.png" - 2>/dev/null | tr -d ' \n')
            expected_text=$(echo "ERROR. Unable to open help file Parvolin.PDF. $3" | tr -d ' ')
            case "$text" in
            *"$expected_text"*) pass "its text ends with \"$3\"" ;;
            *) fail "the box reads \"$text\", not \"$expected_text\"" ;;
            esac
        fi
        xdotool windowfocus --sync "$box" key Return
        wait_for 10 bash -c "! xdotool search --onlyvisible --name '^Message\$' >/dev/null 2>&1" ||
            fail "the message box stays open"
    else
        fail "Documentation $2 showed no message"
    fi
}

# --- First start: provisioning, title, CSV, screenshot, Alt+X.
first_input=$(winepath -w "$work/files/x12-850-purchase-order.edi")
start_gui "$first_input"
title="Parvolin - [ $first_input ]"
if wid=$(wait_for 60 window_titled "$title" && window_titled "$title"); then
    pass "window \"$title\""
else
    fail "no window titled \"$title\"; visible: $(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null |
        tr '\n' '|')"
    wid=""
fi
[ -f "$user_folder/config.db" ] && pass "config.db provisioned" || fail "no config.db in $user_folder"
cmp -s "$user_folder/edid.db" "$work/program/edid.db" && pass "edid.db provisioned from beside the program" ||
    fail "edid.db in $user_folder is not the dictionary beside the program"
if wait_for 60 test -s "$work/files/out.csv"; then
    sleep 1 # the grid is filled after the file is written
    cmp "$work/files/out.csv" "$expected/first.csv" && pass "CSV equals the batch runner's" ||
        fail "CSV differs from the batch runner's"
else
    fail "no CSV written"
fi
import -window root "$windows_build/desktop-wine.png"

# Help > Documentation: no program is associated with the manual's type.
if [ -n "$wid" ]; then
    help_answers "$wid" "without a PDF viewer" "Do you have Acrobat Reader installed?"
    close_with_alt_x "$wid"
else
    kill "$gui_pid" 2>/dev/null || true
fi

# --- Second start: a non-ASCII file name in, a non-ASCII file name out; no manual beside the program.
rm "$work/program/Parvolin.pdf"
write_settings "$(winepath -w "$work/files/bestätigung.csv")"
second_input=$(winepath -w "$work/files/bestätigung.edi")
start_gui "$second_input"
title="Parvolin - [ $second_input ]"
if wid=$(wait_for 60 window_titled "$title" && window_titled "$title"); then
    pass "window \"$title\""
else
    fail "no window titled \"$title\""
    wid=""
fi
if wait_for 60 test -s "$work/files/bestätigung.csv"; then
    cmp "$work/files/bestätigung.csv" "$expected/second.csv" && pass "bestätigung.edi translated into bestätigung.csv" ||
        fail "bestätigung.csv differs from the batch runner's"
else
    fail "no bestätigung.csv written"
fi
if [ -n "$wid" ]; then
    help_answers "$wid" "without the manual" "File not found."
    close_with_alt_x "$wid"
else
    kill "$gui_pid" 2>/dev/null || true
fi

# --- The Windows batch runner over the same files, with a fresh config.db in the same per-user folder.
if [ -f "$windows_build/ParvolinBatch.exe" ]; then
    "$host_build/storage/ParvolinProvision" --dictionary "$windows_build/edid.db" "$work/fresh" >/dev/null
    cp "$work/fresh/config.db" "$user_folder/config.db"
    for pair in "x12-850-purchase-order.edi first" "bestätigung.edi second"; do
        set -- $pair
        wine "$windows_build/ParvolinBatch.exe" -validate "-input=$(winepath -w "$work/files/$1")" \
            "-output=$(winepath -w "$work/files/batch-$2.csv")" >/dev/null 2>&1 || fail "ParvolinBatch.exe failed on $1"
        cmp -s "$work/files/batch-$2.csv" "$expected/$2.csv" && pass "ParvolinBatch.exe's CSV of $1 is the same" ||
            fail "ParvolinBatch.exe's CSV of $1 differs"
    done
fi

if [ $failures -ne 0 ]; then
    echo "$failures check(s) failed; program log:"
    cat "$work/gui.log"
    exit 1
fi
echo "All desktop checks under wine passed; screenshot: $windows_build/desktop-wine.png"
