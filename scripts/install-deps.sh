#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian 12 or 13 packages that are not there yet: `run` what building
# and starting the program needs, `test` that and what every test needs.
# Works as root (a minimal system has no sudo) and as a user with sudo.
# Usage: install-deps.sh run|test
set -euo pipefail

run_packages=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev libgl-dev qt6-gtk-platformtheme qt6-svg-dev
    fonts-liberation fonts-dejavu-core
    # The default build configures the tests too.
    libgtest-dev
)
test_packages=(
    libbenchmark-dev clang
    # The release's default clang runtime (14 on Debian 12, 19 on Debian 13): the fuzzer and sanitizers.
    libclang-rt-dev
    # llvm-symbolizer: the fuzzer's and the sanitizers' reports name functions and lines.
    llvm
    python3 xvfb xauth xdotool imagemagick
    # The start-up bench watches the screen of its private X display through libxcb.
    libxcb1-dev
    at-spi2-core python3-pyatspi dbus dbus-x11
    desktop-file-utils appstream dpkg-dev file groff-base lintian
    # The comma-locale tests run the program in de_DE.UTF-8 (generated below).
    locales
)

case "${1:-}" in
run) packages=("${run_packages[@]}") ;;
test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
*)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac

as_root=()
if [ "$(id -u)" -ne 0 ]; then
    as_root=(sudo)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    if [ ${#as_root[@]} -gt 0 ] && ! command -v sudo >/dev/null; then
        echo "FAIL: installing these packages needs root; run as root or install sudo" >&2
        exit 1
    fi
    # The package lists of a fresh system are empty until the first update.
    "${as_root[@]}" apt-get update -qq
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# A minimal system generates no locale; without it the C library (and Qt, which
# warns about it) falls back to C for the comma-locale runs.
if [ "$1" = test ] && ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
    echo "Generating the de_DE.UTF-8 locale"
    "${as_root[@]}" localedef -i de_DE -c -f UTF-8 de_DE.UTF-8 || true
    locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8' || {
        echo "FAIL: the de_DE.UTF-8 locale could not be generated" >&2
        exit 1
    }
fi
