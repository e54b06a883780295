#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The one list of Debian 12 packages that building, running and testing Tavikly need.
# Installs only what is missing, so a machine that has everything pays one dpkg query.
set -euo pipefail

packages=(
    # toolchain
    build-essential cmake ninja-build pkg-config
    # the linker that keeps linking the test executables cheap; scripts/build-cost
    mold python3
    # the application's link, which lays its code out in the order a start runs it and (lld 15) packs
    # its relocations (cmake/CodeOrder.cmake)
    lld lld-15
    # scripts/order-code, which records that order
    valgrind
    gdb
    # the size check reads the sources' functions and classes with it (scripts/check-sizes)
    universal-ctags
    # Qt 6.4
    qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
    qt6-svg-dev qt6-qpa-plugins libqt6sql6-sqlite libqt6opengl6-dev
    qml6-module-qtqml-workerscript qml6-module-qtquick qml6-module-qtquick-controls
    qml6-module-qtquick-layouts qml6-module-qtquick-templates qml6-module-qtquick-window
    qml6-module-qtquick-shapes qml6-module-qttest
    # the application links these two modules' libraries (Tavikly/CMakeLists.txt)
    libqt6quicklayouts6 libqt6qmlworkerscript6
    # X11 through xcb
    libxcb1-dev libxcb-ewmh-dev libxcb-icccm4-dev libxcb-keysyms1-dev libxcb-xtest0-dev
    libxcb-composite0-dev libxcb-image0-dev libxcb-randr0-dev libxcb-xinput-dev
    libxcb-xfixes0-dev libxcb-res0-dev libxcb-shm0-dev libxcb-xkb-dev libxkbcommon-dev libxkbcommon-x11-dev
    # the shapes the tests read back (SHAPE GetRectangles)
    libxcb-shape0-dev
    # crypto (also of the keyring's sessions), journal; libssl-dev for the tests' certificates and a bench's peer
    libgcrypt20-dev libssl-dev libsystemd-dev
    # the object store's statements (Qt's SQLite driver uses the same system library)
    libsqlite3-dev
    # launching desktop entries (GIO); gio opens links through the desktop entry in tests
    libglib2.0-dev libglib2.0-bin
    # fonts drawn by the views
    fonts-inter fonts-material-design-icons-iconfont
    # the private session the app and the tests run in
    xvfb xauth openbox xterm x11-xserver-utils x11-utils xdotool wmctrl dbus dbus-x11
    # xcalc, a window the switcher's walk pictures beside terminals
    x11-apps
    # a script's copy, as the clipboard tests make one (tests/clipboard)
    xclip
    # the keyring the tests use, and secret-tool, the program that meets the application there
    gnome-keyring libsecret-tools
    # the idle benchmark's peer (bench/idle)
    copyq
    # the accessibility bus the tests walk the application's interface over
    at-spi2-core
    # the camera mirror: Qt Multimedia, its QML VideoOutput and GStreamer's camera source
    qt6-multimedia-dev qml6-module-qtmultimedia gstreamer1.0-plugins-good
    # the calendar: libecal and the Evolution Data Server it reads (its bus services activate on demand)
    libecal2.0-dev evolution-data-server
    # media players on the session bus that the now-playing tests read and drive
    mpv mpv-mpris
    # the media benchmark's peer (bench/media)
    playerctl
    # a compositing manager, for the surface panel's tests with and without one
    xcompmgr
)

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
    [ "$status" = "installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "install-deps: installing ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
        sudo="sudo"
    else
        echo "install-deps: missing packages and no root or sudo: ${missing[*]}" >&2
        exit 1
    fi
fi
export DEBIAN_FRONTEND=noninteractive
# An old or empty package list finds nothing; refresh it once per run that installs.
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
