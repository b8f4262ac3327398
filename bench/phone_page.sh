#!/bin/bash
# The phone page against curl on the same share, on 127.0.0.1: uploads
# through the real page in a phone-sized Chromium whose every request is
# delayed by 20 ms, against curl sending the same files one after another
# with 20 ms added to each request; a folder as one ZIP against one file of
# the same bytes; and the server's memory while four ZIPs stream at once.
# Each figure the median of RUNS runs after a warm-up, page and curl
# alternating.
#
#   bench/phone_page.sh SERVE_POOL [RUNS]
set -euo pipefail

SERVE_POOL=$(realpath "$1")
RUNS=${2:-5}
BENCH=$(dirname "$(realpath "$0")")
source "$BENCH/stats.sh"
PAGE="$BENCH/phone_page.js"
LATENCY_S=0.020
TOKEN=Bench-Token-1
COOKIE="Cookie: zv=$TOKEN"
PHOTOS=500 PHOTO_BYTES=200000
FIVES=30 FIVE_BYTES=5000000
GB_BYTES=1000000000
ZIPS=4 ZIP_RATE=20M

work=$(mktemp -d "${TMPDIR:-/tmp}/zenvel-phone-bench.XXXXXX")
pool="$work/pool"
mkdir -p "$work/photos" "$work/fives" "$pool/folder"

cleanup() {
    [[ -n "${zen_pid:-}" ]] && kill "$zen_pid" 2>/dev/null || true
    exec {zin}>&- 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# ---------------------------------------------------------------- fixtures
# Random bytes, as photos and videos do not compress.
echo "preparing files in $work ..." >&2
random_file() { head -c "$2" /dev/urandom > "$1"; }
for i in $(seq -w 1 $PHOTOS); do random_file "$work/photos/photo_$i.jpg" $PHOTO_BYTES; done
for i in $(seq -w 1 $FIVES); do random_file "$work/fives/clip_$i.mp4" $FIVE_BYTES; done
random_file "$work/one_gb.bin" $GB_BYTES
cp "$work"/fives/* "$pool/folder/"
cat "$work"/fives/* > "$pool/whole.bin"
photos=("$work"/photos/*)
fives=("$work"/fives/*)

# ---------------------------------------------------------------- server
source "$BENCH/serve_pool.sh"
start_zenvel

# ---------------------------------------------------------------- measures
# No uploaded file or part file left, nothing waiting to be written.
settle() {
    find "$pool" -mindepth 1 -maxdepth 1 ! -name folder ! -name whole.bin -exec rm -rf {} +
    find "$pool" -name '*.zvpart' -delete
    sync
}

# Every file of the batch must be in the pool with its size, or the run
# measured something else.
arrived() {  # files...
    local f
    for f; do
        [[ $(stat -c %s "$pool/$(basename "$f")" 2>/dev/null) == $(stat -c %s "$f") ]] ||
            { echo "not stored whole: $(basename "$f")" >&2; exit 1; }
    done
}

# Seconds for the batch through the page.
page_seconds() {  # files...
    local s; s=$(node "$PAGE" "$KEY_URL" "$@")
    arrived "$@"
    echo "$s"
}

# Seconds for the batch by curl, one file after another, each request's
# own time plus the latency the page's requests get: the wait is added to
# curl's measured time rather than slept, so that starting a curl process
# per file does not count against curl.
curl_seconds() {  # files...
    local f times=()
    for f; do
        times+=("$(curl -sf -o /dev/null -H "$COOKIE" -H 'Expect:' -T "$f" -w '%{time_total}' \
            "$Z/api/up?dir=&name=$(basename "$f")")")
    done
    arrived "$@"
    printf '%s\n' "${times[@]}" | awk -v l=$LATENCY_S '{s += $1 + l} END {printf "%.3f\n", s}'
}

down_speed() { curl -sf -o /dev/null -H "$COOKIE" -w '%{speed_download}\n' "$1"; }

declare -A results runs
measure() {  # name page-command curl-command
    local name=$1 pcmd=$2 ccmd=$3 ps=() cs=()
    settle; eval "$pcmd" > /dev/null; settle; eval "$ccmd" > /dev/null  # warm-up
    alternate "$RUNS" "$pcmd" "$ccmd" ps cs
    settle
    results[$name.p]=$(printf '%s\n' "${ps[@]}" | median)
    results[$name.c]=$(printf '%s\n' "${cs[@]}" | median)
    runs[$name.p]=$(printf '%s\n' "${ps[@]}")
    runs[$name.c]=$(printf '%s\n' "${cs[@]}")
}

echo "page round trip ..." >&2
round_trip=$(node "$PAGE" "$KEY_URL" --round-trip)
echo "500 photos ..." >&2
measure photos "page_seconds \"\${photos[@]}\"" "curl_seconds \"\${photos[@]}\""
echo "30 x 5 MB ..." >&2
measure fives "page_seconds \"\${fives[@]}\"" "curl_seconds \"\${fives[@]}\""
echo "1 GB ..." >&2
measure gb "page_seconds '$work/one_gb.bin'" "curl_seconds '$work/one_gb.bin'"
echo "ZIP of a folder ..." >&2
measure zip "down_speed '$Z/api/zip?dir=folder'" "down_speed '$Z/f/whole.bin?dl=1'"
zip_bytes=$(curl -sf -o /dev/null -H "$COOKIE" -w '%{size_download}' "$Z/api/zip?dir=folder")

# Memory while ZIPS ZIPs of the folder stream at once, each held to
# ZIP_RATE so that they overlap, from a fresh server so that the high-water
# mark belongs to this load alone.
echo "memory ..." >&2
stop_zenvel; start_zenvel
sleep 0.5
zip_idle=$(rss_kib "$zen_pid")
zip_pids=()
for _ in $(seq $ZIPS); do
    curl -sf -o /dev/null -H "$COOKIE" --limit-rate $ZIP_RATE "$Z/api/zip?dir=folder" &
    zip_pids+=($!)
done
zip_peak=$(peak_kib_while "${zip_pids[0]}")
wait "${zip_pids[@]}"
zip_after=$(rss_kib "$zen_pid")

# ---------------------------------------------------------------- report
# Seconds per batch into a rate: COUNT / seconds (files/s or MB/s).
rate_row() {  # label name count
    local p c
    p=$(awk -v n="$3" '{print n / $1}' <<< "${runs[$2.p]}" | spread 1 %.1f)
    c=$(awk -v n="$3" '{print n / $1}' <<< "${runs[$2.c]}" | spread 1 %.1f)
    printf '%-34s %22s %22s\n' "$1" "$p" "$c"
}
mb() { awk -v b="$1" -v n="$2" 'BEGIN {print b * n / 1e6}'; }
printf '\nphone page: Chromium %s, %s ms added to each request; %s alternating runs per figure after a warm-up\n' \
    "$(/usr/bin/chromium --version 2>/dev/null | awk '{print $2}')" "$(awk -v l=$LATENCY_S 'BEGIN {print l * 1000}')" "$RUNS"
printf 'median round trip of one small request of the page: %s ms without the emulation, %s ms with it\n' $round_trip
printf '\n%-34s %22s %22s\n' "measure (min median max)" "page" "curl"
rate_row "500 x 200 KB photos (files/s)" photos $PHOTOS
rate_row "30 x 5 MB (MB/s)" fives "$(mb $FIVES $FIVE_BYTES)"
rate_row "1 GB (MB/s)" gb "$(mb 1 $GB_BYTES)"
printf '\n%-34s %22s %22s\n' "measure (min median max)" "ZIP of folder" "one file"
printf '%-34s %22s %22s\n' "30 x 5 MB by curl (MB/s)" "$(spread 1e-6 %.0f <<< "${runs[zip.p]}")" "$(spread 1e-6 %.0f <<< "${runs[zip.c]}")"
printf '%-34s %22s %22s\n' "  bytes" "$zip_bytes" "$((FIVES * FIVE_BYTES))"
printf '\n%-34s %14s\n' "measure" "zenvel"
printf '%-34s %14s\n' "idle before ZIPs (KiB)" "$zip_idle"
printf '%-34s %14s\n' "peak, $ZIPS ZIPs at $ZIP_RATE/s (KiB)" "$zip_peak"
printf '%-34s %14s\n' "after the ZIPs (KiB)" "$zip_after"
echo
echo "ratios of the medians:"
echo "photos    page/curl = $(ratio "${results[photos.c]}" "${results[photos.p]}")  (target >= 1.5)"
echo "30 x 5 MB page/curl = $(ratio "${results[fives.c]}" "${results[fives.p]}")  (target >= 0.95)"
echo "1 GB      page/curl = $(ratio "${results[gb.c]}" "${results[gb.p]}")  (target >= 0.95)"
echo "ZIP       folder/file = $(ratio "${results[zip.p]}" "${results[zip.c]}")  (target >= 0.9)"
echo "memory    ZIPs: +$(( (zip_peak - zip_idle) / ZIPS )) KiB per ZIP at the peak (target <= 2048)"
