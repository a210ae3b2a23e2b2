#!/usr/bin/env bash
# Installs the Debian packages that building and testing Keyhold need, when missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config ccache
  qt6-base-dev qt6-translations-l10n libbotan-2-dev libsodium-dev libutf8proc-dev libzxcvbn-dev
  libzbar-dev qrencode
  libgtest-dev libgmock-dev libbenchmark-dev
  clang-14 libclang-rt-14-dev
  libx11-dev libxtst-dev libxkbcommon-dev openbox
  xvfb xauth xdotool desktop-file-utils appstream
  dbus-daemon libsecret-tools python3-secretstorage python3-keyring
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
