#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need.
# Idempotent and quiet when everything is already there.
set -euo pipefail

PACKAGES=(
  # build tools
  cmake ninja-build pkg-config g++ ccache lld clang python3
  # libraries the engine calls
  libsdl2-dev libx11-dev libepoxy-dev libopenal-dev liblua5.1-0-dev
  libogg-dev libvorbis-dev libtheora-dev zlib1g-dev libpng-dev libjpeg62-turbo-dev
  # the font baker (content tool): FreeType and the DejaVu faces it bakes from
  libfreetype-dev fonts-dejavu-core
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev libpugixml-dev
  # Mesa runtime for the headless OpenGL context
  libegl1 libegl-mesa0 libgl1 libglx-mesa0 libgl1-mesa-dri libgbm1
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
