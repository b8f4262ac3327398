#!/bin/bash
# serve_pool's contract, as the browser tests and benchmarks rely on it:
# the first line, one line per event, and one answer per command.
set -euo pipefail

SERVE_POOL=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/data"

fail() { echo "FAIL: $*" >&2; exit 1; }

coproc SP { "$SERVE_POOL" --pool "$work/new pool/照片" --token Fixed-Token-1 --port 18765 --allow-delete; }
# Bash unsets SP_PID as soon as it reaps the coprocess, which can happen before
# the final wait once "quit" is sent.
sp_pid=$SP_PID

next_line() {
    local line
    IFS= read -r -t 10 -u "${SP[0]}" line || fail "no line from serve_pool"
    printf '%s' "$line"
}
expect_line() {
    local got
    got=$(next_line)
    [[ "$got" == "$1" ]] || fail "expected '$1', got '$got'"
}
send() { printf '%s\n' "$1" >&"${SP[1]}"; }

first=$(next_line)
[[ "$first" =~ ^\{\"port\":([0-9]+),\"token\":\"Fixed-Token-1\",\"url\":\"http://127\.0\.0\.1:([0-9]+)/\?k=Fixed-Token-1\"\}$ ]] \
    || fail "first line: $first"
port=${BASH_REMATCH[1]}
[[ "${BASH_REMATCH[2]}" == "$port" ]] || fail "url port differs: $first"
[[ -d "$work/new pool/照片" ]] || fail "pool folder not created"
base="http://127.0.0.1:$port"

# A key visit, then an upload and a deletion into the real trash.
curl -s -o /dev/null -A "TestPhone/1" "$base/?k=Fixed-Token-1"
expect_line '{"event":"visit","ip":"127.0.0.1","ua":"TestPhone/1"}'
printf 'abc' > "$work/a.txt"
curl -s -o /dev/null -b zv=Fixed-Token-1 -T "$work/a.txt" "$base/api/up?dir=&name=a.txt"
expect_line '{"event":"up","ip":"127.0.0.1","name":"a.txt","size":3,"renamed":false}'
curl -s -o /dev/null -b zv=Fixed-Token-1 -X POST "$base/api/del?path=a.txt"
expect_line '{"event":"del","ip":"127.0.0.1","name":"a.txt"}'
[[ -f "$XDG_DATA_HOME/Trash/files/a.txt" ]] || fail "deleted file not in the trash"

# Commands.
send "allow_delete 0"
expect_line '{"allow_delete":false}'
send "allow_delete 1"
expect_line '{"allow_delete":true}'
mkdir -p "$work/other"
send "pool $work/other"
expect_line "{\"pool\":\"$work/other\"}"
body=$(curl -s -b zv=Fixed-Token-1 "$base/api/list")
[[ "$body" == *'"pool":"other"'* && "$body" == *'"allow_delete":true'* ]] || fail "listing after commands: $body"
send "token Second-Token"
expect_line '{"token":"Second-Token"}'
status=$(curl -s -o /dev/null -w '%{http_code}' -b zv=Fixed-Token-1 "$base/api/list")
[[ "$status" == 403 ]] || fail "old cookie still works: $status"

# A second copy on the same port falls back to the next free one.
second=$("$SERVE_POOL" --pool "$work/second" --port "$port" < /dev/null | head -n 1)
[[ "$second" =~ \"port\":([0-9]+),\"token\":\"([A-Za-z0-9_-]{12})\" ]] || fail "second copy: $second"
[[ "${BASH_REMATCH[1]}" != "$port" ]] || fail "second copy took the same port"

# Stop cuts a kept-alive connection and counts it; start serves again.
exec 7<>"/dev/tcp/127.0.0.1/$port"
printf 'GET /favicon.ico HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: zv=Second-Token\r\n\r\n' >&7
IFS= read -r -t 5 status_line <&7 || fail "no answer on the kept-alive connection"
[[ "$status_line" == "HTTP/1.1 404 Not Found"* ]] || fail "kept-alive answer: $status_line"
send "stop"
expect_line '{"stopped":1}'
exec 7<&-
curl -s -o /dev/null "$base/" && fail "port still open after stop"
send "start"
expect_line "{\"port\":$port}"
status=$(curl -s -o /dev/null -w '%{http_code}' -b zv=Second-Token "$base/api/list")
[[ "$status" == 200 ]] || fail "after start: $status"

send "quit"
wait "$sp_pid" || fail "serve_pool did not exit 0"
echo "serve_pool behaves as documented"
