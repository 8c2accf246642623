#!/bin/sh
# Runs a test command with a home folder, XDG folders and a temporary folder of its own, made for the run and
# removed after it, so that what the libraries under a test keep per user (GTK's recent files and bookmarks, a
# window manager's session) never reaches the caller's:
#   tests/support/own-folders.sh COMMAND [ARGUMENTS...]
# The exit code is the command's.
set -eu
folders=$(mktemp -d "${TMPDIR:-/tmp}/parvolin-test-XXXXXX")
trap 'rm -rf "$folders"' EXIT
trap 'exit 130' INT TERM
mkdir -m 0700 "$folders/home" "$folders/tmp" "$folders/runtime"
status=0
env -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_DATA_HOME -u XDG_STATE_HOME HOME="$folders/home" \
    TMPDIR="$folders/tmp" XDG_RUNTIME_DIR="$folders/runtime" "$@" || status=$?
exit "$status"
