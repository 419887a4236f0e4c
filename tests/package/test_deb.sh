#!/usr/bin/env bash
# Installs the Debian package on this machine, checks what it ships, runs the installed
# "morvane doctor" and one download of a video served from 127.0.0.1, removes the package
# again and checks that nothing of it is left. Needs root; the user's side runs in a HOME of
# its own that is deleted at the end.
#   tests/package/test_deb.sh build/morvane-video-downloader_<version>_<arch>.deb
set -euo pipefail

deb=$(realpath "$1")
pkg=morvane-video-downloader
fail() { echo "FAIL: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || { echo "SKIP: installing a package needs root"; exit 77; }
[ -f "$deb" ] || fail "no package at $1"

work=$(mktemp -d)
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  if dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q installed; then
    dpkg --purge "$pkg" >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# dpkg's lock may be held by another installation for a while.
with_lock() {
  for _ in $(seq 60); do
    if "$@"; then return 0; fi
    fuser /var/lib/dpkg/lock-frontend /var/lib/dpkg/lock >/dev/null 2>&1 || return 1
    sleep 5
  done
  return 1
}

echo "== the package itself"
if command -v lintian >/dev/null; then
  lintian --fail-on error "$deb" | tee "$work/lintian.txt"
  ! grep -q '^E:' "$work/lintian.txt" || fail "lintian reports errors"
else
  fail "lintian is not installed (scripts/install-deps installs it)"
fi
dpkg-deb -f "$deb" Depends | tee "$work/depends.txt"
for need in yt-dlp ffmpeg libqt6core6 libqt6widgets6 qt6-qpa-plugins libsecret-1-0; do
  grep -qw -- "$need" "$work/depends.txt" || fail "Depends lacks $need"
done
mkdir "$work/tree" && dpkg-deb -x "$deb" "$work/tree"
appstreamcli validate --no-net "$work"/tree/usr/share/metainfo/*.metainfo.xml || fail "appstreamcli validate"
appstreamcli validate-tree --no-net "$work/tree" || fail "appstreamcli validate-tree"
desktop-file-validate "$work/tree/usr/share/applications/$pkg.desktop" || fail "desktop-file-validate"
for size in 16 22 24 32 48 64 128 256 512; do
  [ -f "$work/tree/usr/share/icons/hicolor/${size}x${size}/apps/$pkg.png" ] || fail "no ${size}px icon"
done
[ -f "$work/tree/usr/share/icons/hicolor/scalable/apps/$pkg.svg" ] || fail "no scalable icon"
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|; s|/$||' | grep -v '^/*$' > "$work/files.txt"

echo "== installing"
if command -v apt-get >/dev/null; then
  with_lock env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$deb" >/dev/null \
    || fail "apt-get install"
else
  with_lock dpkg -i "$deb" || fail "dpkg -i"
fi

echo "== what the system sees"
[ -x /usr/bin/morvane ] && [ -x /usr/bin/morvane-video-downloader ] || fail "launchers missing in /usr/bin"
[ "$(readlink -f /usr/bin/morvane)" = /usr/lib/$pkg/morvane ] || fail "morvane does not lead to the program folder"
man -w morvane >/dev/null || fail "man morvane finds no page"
MANWIDTH=80 man morvane 2>/dev/null | grep -q 'channels without a window' || fail "man morvane shows no text"
man -w morvane-video-downloader >/dev/null || fail "no man page for the window program"
grep -q 'application/x-morvane-project' /usr/share/mime/packages/$pkg.xml || fail "no MIME type"
if [ -x /usr/bin/update-mime-database ]; then
  update-mime-database /usr/share/mime
  grep -q 'x-morvane-project' /usr/share/mime/globs2 || fail "the MIME database does not know *.mrq"
fi
if [ -f /usr/share/bash-completion/bash_completion ]; then
  bash -c 'source /usr/share/bash-completion/bash_completion; source /usr/share/bash-completion/completions/morvane;
           COMP_WORDS=(morvane dow); COMP_CWORD=1; _morvane; [ "${COMPREPLY[*]}" = download ]' \
    || fail "bash completion does not complete a command"
else
  bash -n /usr/share/bash-completion/completions/morvane || fail "bash completion does not parse"
fi
if command -v zsh >/dev/null; then zsh -n /usr/share/zsh/vendor-completions/_morvane || fail "zsh completion"; fi
if command -v fish >/dev/null; then fish -n /usr/share/fish/vendor_completions.d/morvane.fish || fail "fish completion"; fi

echo "== the installed programs"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
       XDG_CACHE_HOME="$work/home/.cache" XDG_DOCUMENTS_DIR="$work/home/Documents"
export XDG_RUNTIME_DIR="$work/run"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_DOCUMENTS_DIR" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset DBUS_SESSION_BUS_ADDRESS DISPLAY WAYLAND_DISPLAY LANGUAGE
export LC_ALL=C.UTF-8
/usr/bin/morvane --version | tee "$work/version.txt"
grep -q "$(dpkg-deb -f "$deb" Version)" "$work/version.txt" || fail "morvane --version does not name the package version"
set +e
/usr/bin/morvane doctor > "$work/doctor.txt" 2>&1
doctor_rc=$?
set -e
cat "$work/doctor.txt"
# The installed engine (the program works on its own copy of it) and FFmpeg through the
# program folder's links.
grep -q '^yt-dlp: works' "$work/doctor.txt" || fail "doctor finds no working yt-dlp"
grep -q '^FFmpeg: works' "$work/doctor.txt" || fail "doctor finds no working FFmpeg"
grep -q "path: /usr/lib/$pkg/Tools/ffmpeg" "$work/doctor.txt" || fail "doctor does not use the installed program folder"
# A JavaScript runtime is only needed by some sites; without one doctor may say 1, never 2.
[ $doctor_rc -le 1 ] || fail "doctor exited with $doctor_rc"

# The installed translations: the same check in German.
german=$(LANGUAGE=de /usr/bin/morvane doctor 2>&1 || true)
grep -q '^FFmpeg: funktioniert' <<< "$german" || fail "the installed program does not speak German"
# The window program starts from the installed files (registering the file type needs no screen).
QT_QPA_PLATFORM=offscreen timeout 60 /usr/bin/morvane-video-downloader /fileasc || fail "the window program does not start"
mkdir "$work/site" "$work/out"
ffmpeg -v error -f lavfi -i testsrc=size=160x120:rate=15:duration=2 -f lavfi -i sine=frequency=440:duration=2 \
  -c:v libx264 -pix_fmt yuv420p -c:a aac -shortest "$work/site/clip.mp4"
python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$work/site" > "$work/server.txt" 2>&1 &
server_pid=$!
port=
for _ in $(seq 50); do
  port=$(sed -n 's/.* port \([0-9]*\).*/\1/p' "$work/server.txt" | head -n1)
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || fail "the local server did not start"
/usr/bin/morvane download "http://127.0.0.1:$port/clip.mp4" --output "$work/out" > "$work/download.txt" 2>&1 \
  || { cat "$work/download.txt"; fail "the download failed"; }
got=$(find "$work/out" -type f -name '*.mp4' | head -n1)
[ -n "$got" ] || { cat "$work/download.txt"; fail "no file in the output folder"; }
ffprobe -v error -show_entries format=duration -of csv=p=0 "$got" | grep -q '^[12]\.' || fail "the file is not the video"
echo "downloaded: $got"
kill "$server_pid"; server_pid=

echo "== removing"
with_lock dpkg --purge "$pkg" >/dev/null || fail "dpkg --purge"
while read -r f; do
  # Folders other packages own too (/usr/share/man/man1, the icon theme's) stay.
  [ -d "$f" ] && { [ -n "$(ls -A "$f" 2>/dev/null)" ] || dpkg -S "$f" >/dev/null 2>&1; } && continue
  if [ -e "$f" ] || [ -L "$f" ]; then fail "left after removal: $f"; fi
done < "$work/files.txt"
left=$(find /usr /etc /var/lib /opt -xdev \( -path /var/lib/dpkg -o -path /var/lib/apt \) -prune -o \
         -iname '*morvane*' -print 2>/dev/null | head)
[ -z "$left" ] || fail "left after removal: $left"
[ -d "$HOME/.local/share/MorvaneVideoDownloader" ] || fail "the user's data went with the package"
echo "PASS"
