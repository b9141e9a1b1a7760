#!/usr/bin/env bash
# Runs Melder against a demo mailbox: a small POP3 server of our own on
# loopback with a few German sample messages, and a demo configuration in a
# temporary directory. The server stops and the directory goes when Melder
# ends. MELDER_BIN chooses the program (default build/melder).
set -euo pipefail
cd "$(dirname "$0")/.."
melder=${MELDER_BIN:-build/melder}
python=/usr/bin/python3

work=$(mktemp -d "${TMPDIR:-/tmp}/melder-demo.XXXXXX")
server_pid=""
melder_pid=""
cleanup() {
  if [ -n "$melder_pid" ]; then kill "$melder_pid" 2>/dev/null || true; wait "$melder_pid" 2>/dev/null || true; fi
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

"$python" tests/support/script_pop3_server.py --demo --user demo --password demo \
  --port-file "$work/port" >"$work/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 100); do
  [ -s "$work/port" ] && break
  sleep 0.1
done
if [ ! -s "$work/port" ]; then
  echo "demo: the POP3 server did not start:" >&2
  cat "$work/server.log" >&2
  exit 1
fi
port=$(cat "$work/port")

# The configuration keeps the password only in its scrambled form, as the
# program writes it: this is "demo" scrambled with the default key.
pass='GxvQkw=='

printf '%s\r\n' \
  '[Account]' 'Version=122' 'Host=127.0.0.1' "Port=$port" 'User=demo' "Pass=$pass" \
  'Poll=1' 'Active=1' \
  '[Action]' 'ShowDialog=1' 'DialogReadHeader=1' 'MailPreview=1' 'PlaySound=0' \
  'CheckOnStartup=1' >"$work/melder.ini"

echo "Demo mailbox on 127.0.0.1:$port (user demo); configuration in $work"
"$melder" -i "$work/melder.ini" -p Demo &
melder_pid=$!
wait "$melder_pid" || true
melder_pid=""
