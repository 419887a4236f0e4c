#!/bin/sh
# Runs a command with a real Secret Service: call it under dbus-run-session, so the
# gnome-keyring-daemon it starts lives on a private bus and ends with it. The login keyring
# is written unencrypted first, so storing a password raises no prompt.
#   dbus-run-session -- tests/unit/keyring-session.sh COMMAND [ARGS]
set -eu
command -v gnome-keyring-daemon >/dev/null || { echo "gnome-keyring-daemon is not installed" >&2; exit 1; }
[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || { echo "no private session bus (run it under dbus-run-session)" >&2; exit 1; }
dir=$(mktemp -d)
export HOME="$dir" XDG_DATA_HOME="$dir/data" XDG_RUNTIME_DIR="$dir/run" XDG_CONFIG_HOME="$dir/config"
mkdir -p "$XDG_DATA_HOME/keyrings" "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME"
chmod 700 "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME/keyrings"
cat > "$XDG_DATA_HOME/keyrings/login.keyring" <<'KEYRING'
[keyring]
display-name=Login
ctime=0
mtime=0
lock-on-idle=false
lock-after=false
KEYRING
printf 'login' > "$XDG_DATA_HOME/keyrings/default"
eval "$(gnome-keyring-daemon --start --components=secrets 2>/dev/null)"
export MVD_TEST_KEYRING=real
set +e
"$@"
rc=$?
set -e
rm -rf "$dir"
exit $rc
