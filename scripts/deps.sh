#!/usr/bin/env bash
# Installs the Debian packages the build needs, and nothing when all are there.
# "deps.sh fuzz" also installs what the fuzz targets need: clang with its
# fuzzer and sanitizer runtimes, and the symbolizer for readable reports.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  liblua5.1-0-dev libtinyxml-dev
  libpng-dev libjpeg-dev zlib1g-dev
  libsdl2-dev libx11-dev libgl-dev libegl-dev libgl1-mesa-dri
  libopenal-dev libsndfile1-dev
  libbullet-dev
  libavformat-dev libavcodec-dev libswscale-dev
  libfreetype-dev fonts-dejavu-core
  googletest libgtest-dev libbenchmark-dev
)
if [ "${1:-}" = fuzz ]; then
  packages+=(clang libclang-rt-dev llvm)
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
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
