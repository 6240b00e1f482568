#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running or testing needs and
# that are not there yet. Usage: install-deps.sh run|test
set -euo pipefail

run_packages=(
    g++ make cmake ninja-build pkg-config
    qt6-base-dev libgl-dev qt6-gtk-platformtheme
    fonts-liberation fonts-dejavu-core
)
test_packages=(
    libgtest-dev libbenchmark-dev clang libclang-rt-14-dev
    xvfb xauth xdotool imagemagick
    at-spi2-core python3-pyatspi dbus dbus-x11
    desktop-file-utils appstream dpkg-dev file groff-base
)

packages=("${run_packages[@]}")
if [ "${1:-run}" = test ]; then
    packages+=("${test_packages[@]}")
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
