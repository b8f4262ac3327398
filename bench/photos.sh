#!/bin/bash
# Thumbnails of a folder of 1,000 photos of 3-5 MB, on 127.0.0.1: the time
# from the listing to the first screen of thumbnails in a phone-sized
# Chromium, thumbnails made per second on a cold cache, the time of one
# from the warm cache, and the server's memory while it makes them. Each
# figure the median of RUNS runs, every run on a fresh server with an
# empty cache. Then the page on a folder of 3,000 files with the phone's
# processor slowed (bench/big_folder.js).
#
#   bench/photos.sh SERVE_POOL [RUNS]
set -euo pipefail

SERVE_POOL=$(realpath "$1")
RUNS=${2:-5}
BENCH=$(dirname "$(realpath "$0")")
source "$BENCH/stats.sh"
source "$BENCH/serve_pool.sh"
TOKEN=Bench-Token-1
COOKIE="Cookie: zv=$TOKEN"
PHOTOS=1000 BASES=8
AT_ONCE=6  # connections a browser opens to one host

work=$(mktemp -d "${TMPDIR:-/tmp}/zenvel-photos-bench.XXXXXX")
pool="$work/pool"
mkdir -p "$pool/photos"
cleanup() {
    [[ -n "${zen_pid:-}" ]] && kill "$zen_pid" 2>/dev/null || true
    exec {zin}>&- 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# ---------------------------------------------------------------- fixtures
# 12-megapixel JPEGs as phones write them (4:2:0, quality 90), noisy enough
# to weigh 3-5 MB. Making 1,000 different ones would take an hour, so
# BASES pictures are each copied to many names: every copy is a file of
# its own to the server, which makes each thumbnail from scratch.
echo "preparing $PHOTOS photos in $work ..." >&2
for b in $(seq $BASES); do
    convert -seed "$b" -size 4000x3000 plasma:fractal -attenuate "0.$((3 + b % 3))" +noise Gaussian \
        -quality 90 -sampling-factor 2x2 "$work/base_$b.jpg"
done
for i in $(seq -w 1 $PHOTOS); do cp "$work/base_$((10#$i % BASES + 1)).jpg" "$pool/photos/IMG_$i.jpg"; done
base_sizes=$(stat -c %s "$work"/base_*.jpg | sort -n | awk 'NR == 1 {a = $1} {b = $1} END {printf "%.1f-%.1f MB", a / 1e6, b / 1e6}')

# One curl config that asks for every thumbnail in the order of the names.
for i in $(seq -w 1 $PHOTOS); do
    printf 'url = "%s/api/thumb?path=photos%%2FIMG_%s.jpg"\noutput = "/dev/null"\n' '@Z@' "$i"
done > "$work/thumbs.template"

# ---------------------------------------------------------------- measures
fresh_server() {
    [[ -n "${zen_pid:-}" ]] && stop_zenvel
    rm -rf "$work/cache"
    sync
    start_zenvel --thumb-cache "$work/cache"
    sed "s|@Z@|$Z|" "$work/thumbs.template" > "$work/thumbs.curl"
}

first_screen=() cold_rate=() warm_ms=() memory=()
for run in $(seq "$RUNS"); do
    echo "run $run of $RUNS ..." >&2
    fresh_server
    first_screen+=("$(node "$BENCH/photos_page.js" "$KEY_URL" photos)")

    # Cold: every thumbnail, AT_ONCE at a time as a browser asks, from a
    # server that has made none yet.
    fresh_server
    sleep 0.5
    idle=$(rss_kib "$zen_pid")
    started=$(date +%s.%N)
    curl -sf --no-progress-meter --parallel --parallel-max $AT_ONCE -H "$COOKIE" -K "$work/thumbs.curl" &
    peak=$(peak_kib_while $!)
    wait $!
    cold_rate+=("$(awk -v n=$PHOTOS -v t0="$started" -v t1="$(date +%s.%N)" 'BEGIN {print n / (t1 - t0)}')")
    memory+=("$(( (peak - idle) / 1024 ))")
    [[ $(find "$work/cache" -type f | wc -l) -ge $PHOTOS ]] || { echo "not every thumbnail was kept" >&2; exit 1; }

    # Warm: the same again one after another on one connection, each
    # answered from the cache.
    warm_ms+=("$(curl -sf -H "$COOKIE" -K "$work/thumbs.curl" -w '%{time_total}\n' | awk '{print $1 * 1000}' | median)")
done

# ---------------------------------------------------------------- report
printf '\nphotos: %s JPEGs of 4000 x 3000 (%s), Chromium %s for the page; %s runs, each on a fresh server and cache\n' \
    "$PHOTOS" "$base_sizes" "$(/usr/bin/chromium --version 2>/dev/null | awk '{print $2}')" "$RUNS"
printf '\n%-52s %22s\n' "measure (min median max)" "zenvel"
printf '%-52s %22s\n' "listing to first screen of thumbnails (s)" "$(printf '%s\n' "${first_screen[@]}" | spread 1 %.2f)"
printf '%-52s %22s\n' "thumbnails made per second, cold, $AT_ONCE at once" "$(printf '%s\n' "${cold_rate[@]}" | spread 1 %.1f)"
printf '%-52s %22s\n' "one thumbnail from the warm cache (ms, median of $PHOTOS)" "$(printf '%s\n' "${warm_ms[@]}" | spread 1 %.2f)"
printf '%-52s %22s\n' "memory above idle while making them (MiB)" "$(printf '%s\n' "${memory[@]}" | spread 1 %.0f)"
echo
echo "goals: first screen <= 1 s, warm <= 5 ms, memory <= 64 MiB above idle"

stop_zenvel
node "$BENCH/big_folder.js" "$SERVE_POOL" "$RUNS"
