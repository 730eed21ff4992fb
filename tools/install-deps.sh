#!/usr/bin/env bash
# Installs the Debian packages the game needs to build, test and play, when any is missing.
set -euo pipefail

PACKAGES=(
  # build
  cmake ninja-build g++ pkg-config clang libclang-rt-14-dev
  # the layout check of every C++ file (.clang-format)
  clang-format
  # libraries
  libsdl2-dev libsdl2-mixer-dev libpugixml-dev libcurl4-openssl-dev zlib1g-dev libpng-dev libdeflate-dev
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # a private X server for the test of a window the window system takes away (libx11-dev: Xlib's handlers)
  xvfb x11-utils libx11-dev
  # the OpenGL ES renderer's tests (EGL on Mesa's software driver) and the Java bridge's (a real JVM)
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri openjdk-17-jdk-headless
  # the Android-only C++ compiled against the platform's own headers
  android-platform-frameworks-native-headers android-libnativehelper-dev
  # the browser build (Emscripten) and its checks in a real browser (Node.js drives Chromium)
  emscripten chromium nodejs
  # content builder: art, fonts, sounds
  python3 python3-numpy python3-pil librsvg2-bin fonts-comfortaa sox libsox-fmt-all lame vorbis-tools espeak-ng
)

missing=()
# npm comes with some Node.js builds and is Debian's own package with Debian's.
if ! command -v npm >/dev/null 2>&1; then
  missing+=(npm)
fi
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    SUDO="sudo"
  else
    echo "Please install as root: apt-get install ${missing[*]}" >&2
    exit 1
  fi
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
