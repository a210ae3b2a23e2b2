#!/bin/sh
# Installs the build into a scratch prefix, checks that the desktop files are where a
# desktop looks for them, and starts the installed keyhold with a password file on its
# command line: its master password dialog must come up for that file.
# Usage: install-check.sh BUILD_FOLDER
set -eu
build=$1
command -v xvfb-run >/dev/null && command -v xdotool >/dev/null || { echo "needs xvfb-run and xdotool"; exit 77; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

for file in bin/keyhold bin/kh-generator bin/kh-cli share/keyhold/Keyhold.lan \
    share/applications/org.example.keyhold.desktop share/applications/org.example.keyhold.generator.desktop \
    share/mime/packages/org.example.keyhold.xml share/metainfo/org.example.keyhold.metainfo.xml \
    share/icons/hicolor/scalable/apps/org.example.keyhold.svg share/icons/hicolor/48x48/apps/org.example.keyhold.png \
    share/man/man1/kh-cli.1; do
    [ -e "$prefix/$file" ] || { echo "not installed: $file"; exit 1; }
done

# A private home, so that nothing of the user's own settings is read or written.
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config"
mkdir -p "$HOME" "$XDG_CONFIG_HOME"

# The installed program finds its libraries and starts on the offscreen platform. (Leaks at
# an early exit are the sanitizer stage's business, not the install's.)
ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" QT_QPA_PLATFORM=offscreen "$prefix/bin/keyhold" --version | grep -q "Keyhold" || { echo "keyhold does not start"; exit 1; }

file="$scratch/Install check.kh"
printf 'install check password\ninstall check password\n' | "$prefix/bin/kh-cli" create "$file" >/dev/null
[ -f "$file" ] || { echo "kh-cli made no file"; exit 1; }

# On a virtual display: the dialog's caption names the file. The program draws on that
# display whatever platform the caller's environment names (a Qt test run sets offscreen).
export KEYHOLD="$prefix/bin/keyhold" FILE="$file"
timeout 120 env QT_QPA_PLATFORM=xcb xvfb-run -a sh -c '
    "$KEYHOLD" "$FILE" &
    program=$!
    found=0
    xdotool search --sync --name "Install check\.kh" >/dev/null && found=1
    kill "$program"
    [ "$found" = 1 ]
' || { echo "keyhold showed no master password dialog for the file"; exit 1; }
echo "installed keyhold opened $file"
