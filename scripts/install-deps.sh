#!/usr/bin/env bash
# Puts every Debian 12 package the project needs on this machine. As root it installs what is
# missing with apt-get; otherwise it names the missing packages and stops.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  clang clang-format libclang-rt-14-dev
  libsdl2-dev libepoxy-dev libgl1-mesa-dri libbullet-dev libtinygltf-dev libcurl4-openssl-dev libcurl4 libsqlite3-dev
  nlohmann-json3-dev libstb-dev libfmt-dev fonts-dejavu-core fonts-bebas-neue
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth libxtst6
  librsvg2-bin help2man desktop-file-utils appstream dpkg-dev
  python3 time
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing Debian packages: ${missing[*]}" >&2
  echo "Install them as root: apt-get install ${missing[*]}" >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
