#!/usr/bin/env bash
# Builds the .deb, checks its desktop entry and AppStream file, installs it, plays the installed
# game off-screen for a scripted minute, and removes it again, checking nothing is left behind.
# Installing needs root; as another user it stops after building and checking the package.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build-release}"
jobs=$(nproc)

# The same configuration as scripts/perf.sh, so the two share one release build.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELLACOURT_TESTS=OFF >/dev/null
ninja -C "$build" -j "$jobs"
(cd "$build" && cpack -G DEB >/dev/null)
version=$("$build/pellacourt" --version | awk '{print $2}')
deb="$build/pellacourt_${version}_amd64.deb"
[ -f "$deb" ] || { echo "package.sh: no $deb" >&2; exit 1; }
echo "built $(basename "$deb"): $(dpkg-deb -f "$deb" Depends)"
dpkg-deb -f "$deb" Depends | grep -q "libcurl4 " || { echo "package.sh: the package does not ask for libcurl4" >&2; exit 1; }
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || { echo "package.sh: package version differs from --version" >&2; exit 1; }

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
dpkg-deb -x "$deb" "$stage/root"
desktop-file-validate "$stage"/root/usr/share/applications/*.desktop && echo "desktop-file-validate: the desktop entry is valid"
appstreamcli validate --no-net "$stage"/root/usr/share/metainfo/*.metainfo.xml
grep -q "release version=\"$version\"" "$stage"/root/usr/share/metainfo/*.metainfo.xml ||
  { echo "package.sh: the AppStream release differs from --version" >&2; exit 1; }
for size in 48 64 128 256 512; do
  [ -s "$stage/root/usr/share/icons/hicolor/${size}x${size}/apps/com.tolvane.Pellacourt.png" ] ||
    { echo "package.sh: no ${size} px icon" >&2; exit 1; }
done
[ -s "$stage/root/usr/share/man/man6/pellacourt.6.gz" ] || { echo "package.sh: no manual page" >&2; exit 1; }

if [ "$(id -u)" -ne 0 ]; then
  echo "package.sh: not root, so the package is not installed and tried"
  exit 0
fi
export DEBIAN_FRONTEND=noninteractive
apt-get install -y -qq "./$deb" >/dev/null
echo "installed: $(dpkg-query -W -f='${Package} ${Version}' pellacourt)"
# From a fresh profile through the consent to the menu, then a ride in the city: a minute in all.
cat >"$stage/menu.txt" <<'SCRIPT'
frames 1
press OnUserClickAccept
frames 8
expect scene 02_MainMenu
expect log-count "content from /usr/share/pellacourt/content" 1
wait 10
SCRIPT
cat >"$stage/ride.txt" <<'SCRIPT'
wait-until scene 03_GameplayScene 1
hold throttle 1
wait 25
hold steer 0.4
wait 25
expect scene 03_GameplayScene
SCRIPT
mkdir -p "$stage/data"
export SDL_AUDIODRIVER=dummy
/usr/bin/pellacourt --offscreen --data-dir "$stage/data" --script "$stage/menu.txt"
/usr/bin/pellacourt --offscreen --data-dir "$stage/data" --scene 03_GameplayScene --script "$stage/ride.txt" \
  --screenshot "$stage/installed.png"
echo "the installed game ran its scripted minute"
apt-get remove --purge -y -qq pellacourt >/dev/null
left=$(ls -d /usr/bin/pellacourt /usr/share/pellacourt /usr/share/applications/com.tolvane.Pellacourt.desktop \
  /usr/share/metainfo/com.tolvane.Pellacourt.metainfo.xml 2>/dev/null || true)
if dpkg-query -W pellacourt >/dev/null 2>&1 || [ -n "$left" ]; then
  echo "package.sh: removing the package left $left" >&2
  exit 1
fi
echo "removed the package; nothing left behind"
