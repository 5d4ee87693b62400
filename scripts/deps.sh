#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (apt-get when run as root;
# otherwise prints the one line to run).
set -euo pipefail

PACKAGES=(
  cmake pkg-config g++ ninja-build
  libsdl2-dev libsdl2-ttf-dev libepoxy-dev libglm-dev
  fonts-dejavu-core libstb-dev libopenal-dev libvorbis-dev libcurl4-openssl-dev ca-certificates
  nlohmann-json3-dev libfast-float-dev libmd-dev libutf8proc-dev libssl-dev libcpp-httplib-dev libboost-dev libsqlite3-dev zlib1g-dev libgeoip-dev geoip-database
  postgresql redis-server libpq-dev libhiredis-dev
  libgtest-dev libgmock-dev
  libgl1-mesa-dri libegl-mesa0 librsvg2-bin npm xvfb xauth libx11-dev
  clang libclang-rt-14-dev llvm
)

missing=()
for p in "${PACKAGES[@]}"; do
  # A Node.js from elsewhere brings its own npm (and conflicts with Debian's).
  [ "$p" = npm ] && command -v npm >/dev/null 2>&1 && continue
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "Missing Debian packages. Run:"
  echo "  sudo apt-get install -y --no-install-recommends ${missing[*]}"
  exit 1
fi
