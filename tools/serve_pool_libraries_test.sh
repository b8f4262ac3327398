#!/bin/bash
# The image libraries stay out of a share that makes no thumbnail: libvips
# (and the hundred libraries it brings) is opened by the first one asked
# for, and the thumbnail is then made.
set -euo pipefail

SERVE_POOL=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$work/pool"
convert -size 640x480 gradient:red-blue "$work/pool/photo.jpg"

coproc SP { exec "$SERVE_POOL" --pool "$work/pool" --token Fixed-Token-1 --port 0 --thumb-cache "$work/cache"; }
sp_pid=$SP_PID
IFS= read -r -t 10 -u "${SP[0]}" first || fail "no first line from serve_pool"
[[ "$first" =~ \"port\":([0-9]+) ]] || fail "first line: $first"
base="http://127.0.0.1:${BASH_REMATCH[1]}"

vips_loaded() { grep -q "/libvips\.so" "/proc/$sp_pid/maps"; }

status=$(curl -s -o /dev/null -w '%{http_code}' -b zv=Fixed-Token-1 "$base/api/list")
[[ "$status" == 200 ]] || fail "listing: $status"
vips_loaded && fail "libvips loaded by a share that made no thumbnail"

type=$(curl -s -o "$work/thumb.jpg" -w '%{http_code} %{content_type}' -b zv=Fixed-Token-1 "$base/api/thumb?path=photo.jpg")
[[ "$type" == "200 image/jpeg" ]] || fail "thumbnail: $type"
[[ "$(identify -format '%w %h' "$work/thumb.jpg")" == "256 192" ]] || fail "thumbnail size: $(identify "$work/thumb.jpg")"
vips_loaded || fail "the thumbnail was made without libvips in the process"

printf 'quit\n' >&"${SP[1]}"
wait "$sp_pid" || fail "serve_pool did not exit 0"
echo "libvips opened by the first thumbnail only"
