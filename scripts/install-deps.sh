#!/usr/bin/env bash
# Installs every Debian package Orvella needs to build, test and run.
# Idempotent: only missing packages are installed; sudo is used only when not root.
set -euo pipefail

packages=(
    # toolchain
    build-essential cmake ninja-build pkg-config ccache python3
    # tests and benchmarks
    libgtest-dev libgmock-dev libbenchmark-dev time
    # foundation and platform
    nlohmann-json3-dev libplist-dev libicu-dev
    # the system's time zone rules and the places of its zones (zone1970.tab): local times, the first place
    tzdata
    # catalogues, feeds, analytics
    libsqlite3-dev sqlite3 zlib1g-dev libcurl4-openssl-dev libssl-dev libprotobuf-dev protobuf-compiler
    # reference values in tests
    liberfa-dev
    # GPU: OpenGL 4.5 core through libepoxy, EGL surfaceless for headless use
    libepoxy-dev libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri libpng-dev libjpeg-dev
    # application
    qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev qt6-positioning-dev qt6-sensors-dev qt6-multimedia-dev
    # the desktop's low-memory warnings (GLib's memory monitor, gio-2.0)
    libglib2.0-dev
    # fonts: text (Liberation, DejaVu), symbols the interface draws (DejaVu, Symbola: planet signs, the
    # lock, circled letters) and the colour flags of city rows (Noto Color Emoji)
    fonts-liberation2 fonts-dejavu-core fonts-symbola fonts-noto-color-emoji
    # the graphics driver warm-up at start-up (its own X11 connection)
    libx11-dev
    # app-bench.sh's outside observer of the screen (X DAMAGE reports)
    libxdamage-dev
    # headless widget tests
    xvfb xauth
    # the end-to-end window check: keys to the real window (xdotool) and screenshots of it (ImageMagick)
    xdotool imagemagick
    # desktop notification tests on a private session bus (dbus-run-session)
    dbus-daemon dbus-session-bus-common
    # formatting and static checks (clang-format, scripts/tidy.sh)
    clang-format clang-tidy
    # the libFuzzer targets (scripts/fuzz.sh)
    clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
