#!/bin/bash
# Measures the share server against nginx on this machine, both on
# 127.0.0.1 over the same folder, in one run, alternating, RUNS runs of each
# figure after a warm-up. Prints the machine, the min, median and max of
# both servers per figure, then one line per comparison with the ratio of
# the medians zenvel/nginx.
#
#   bench/run-bench.sh SERVE_POOL [RUNS]
#
# The phone page's sections run last: uploads and ZIPs (bench/phone_page.sh),
# then photos, thumbnails and a folder of 3,000 files (bench/photos.sh);
# with BENCH_ONLY=phone_page or BENCH_ONLY=photos one of them runs alone.
set -euo pipefail

SERVE_POOL=$(realpath "$1")
RUNS=${2:-5}
BENCH=$(dirname "$(realpath "$0")")
HOLD="$BENCH/hold_connections.py"
source "$BENCH/stats.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/zenvel-bench.XXXXXX")
data="$work/data"
mkdir -p "$data/dav" "$data/list2000" "$data/.nginx_tmp"
ZPORT=18900
NPORT=18980
TOKEN=Bench-Token-1
COOKIE_VALUE="zv=$TOKEN"
COOKIE="Cookie: $COOKIE_VALUE"

# On a virtual machine that hands freed memory back to its host, a write
# that lands on such pages waits for the host to back them again: writing
# 1 GiB into a new file took 1.9 s instead of 0.2 s here. Which run gets
# those pages is chance, so uploads would be a lottery; while the bench
# runs, freed memory stays with the machine for a minute first.
REPORTING=/sys/module/page_reporting/parameters/min_free_ms
reporting_was=
if [[ ! -e $REPORTING ]]; then
    reporting_note="no free page reporting here"
elif reporting_was=$(cat "$REPORTING") && echo 60000 2>/dev/null > "$REPORTING"; then
    reporting_note="freed memory kept 60 s before going back to the host (was $reporting_was ms)"
else
    reporting_was= reporting_note="freed memory goes back to the host at once (holding it needs root): uploads are a lottery"
fi

cleanup() {
    [[ -n "$reporting_was" ]] && echo "$reporting_was" > "$REPORTING" || true
    [[ -n "${zen_pid:-}" ]] && kill "$zen_pid" 2>/dev/null || true
    [[ -f "$work/nginx.pid" ]] && kill "$(cat "$work/nginx.pid")" 2>/dev/null || true
    [[ -n "${zin:-}" ]] && exec {zin}>&- || true
    rm -rf "$work"
}
trap cleanup EXIT

if [[ ${BENCH_ONLY:-} == phone_page || ${BENCH_ONLY:-} == photos ]]; then
    echo "memory: $reporting_note"
    "$BENCH/$BENCH_ONLY.sh" "$SERVE_POOL" "$RUNS"
    exit
fi

# ---------------------------------------------------------------- fixtures
echo "preparing files in $work ..." >&2
dd if=/dev/urandom of="$data/big.bin" bs=1M count=1024 status=none
dd if=/dev/urandom of="$work/quarter.bin" bs=1M count=256 status=none
for i in $(seq -w 1 2000); do printf 'file %s\n' "$i" > "$data/list2000/photo_$i.jpg"; done

# ---------------------------------------------------------------- servers
cat > "$work/nginx.conf" <<CONF
user root;
worker_processes auto;
pid $work/nginx.pid;
error_log $work/nginx-error.log;
events { worker_connections 4096; }
http {
    access_log off;
    sendfile on;
    tcp_nopush on;
    tcp_nodelay on;
    open_file_cache max=4000 inactive=60s;
    client_max_body_size 0;
    client_body_temp_path $data/.nginx_tmp;
    default_type application/octet-stream;
    server {
        listen 127.0.0.1:$NPORT backlog=4096;
        root $data;
        location /dav/ { dav_methods PUT; create_full_put_path on; }
        location /list2000/ { autoindex on; autoindex_format json; }
    }
}
CONF
nginx -c "$work/nginx.conf"

start_zenvel() {
    coproc ZEN { exec "$SERVE_POOL" --pool "$data" --token "$TOKEN" --port "$ZPORT"; }
    zen_pid=$ZEN_PID
    zin=${ZEN[1]}
    zout=${ZEN[0]}
    IFS= read -r -t 10 -u "$zout" first
    [[ "$first" == *"\"port\":$ZPORT"* ]] || { echo "serve_pool did not start: $first" >&2; exit 1; }
}
stop_zenvel() {
    printf 'quit\n' >&"$zin"
    wait "$zen_pid" 2>/dev/null || true
    zen_pid=
}
# serve_pool writes one line per event; reading them keeps its pipe from
# filling up during long runs.
drain_events() { while IFS= read -r -t 0.05 -u "$zout" _; do :; done; }
start_zenvel

Z="http://127.0.0.1:$ZPORT"
N="http://127.0.0.1:$NPORT"
rss_kib() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }
hwm_kib() { awk '/^VmHWM:/ {print $2}' "/proc/$1/status"; }

# ---------------------------------------------------------------- measures
down_speed() { curl -s -o /dev/null -H "$COOKIE" -w '%{speed_download}\n' "$1"; }
up_speed() { curl -s -o /dev/null -H "$COOKIE" -H 'Expect:' -T "$data/big.bin" -w '%{speed_upload}\n' "$1"; }
range_time() { curl -s -o /dev/null -H "$COOKIE" -r "$((1073741824 - 1048576))-" -w '%{time_total}\n' "$1"; }
wrk_rate() { wrk -t2 -c50 -d5s -H "$COOKIE" "$1" | awk '/^Requests\/sec:/ {print $2}'; }

settle() { rm -f "$data"/dav/up-* "$data"/up-*; sync; }

declare -A results runs
measure() {  # name zenvel-command nginx-command
    local name=$1 zcmd=$2 ncmd=$3 zs=() ns=()
    eval "$zcmd" > /dev/null; eval "$ncmd" > /dev/null  # warm-up
    # Each run starts with no uploaded file left and nothing waiting to be
    # written to disk, so that no run pays for the writing of the one before.
    alternate "$RUNS" "$zcmd" "$ncmd" zs ns drain_events
    settle
    results[$name.z]=$(printf '%s\n' "${zs[@]}" | median)
    results[$name.n]=$(printf '%s\n' "${ns[@]}" | median)
    runs[$name.z]=$(printf '%s\n' "${zs[@]}")
    runs[$name.n]=$(printf '%s\n' "${ns[@]}")
}

echo "download ..." >&2
measure download "down_speed '$Z/f/big.bin?dl=1'" "down_speed '$N/big.bin'"
echo "upload ..." >&2
measure upload "up_speed '$Z/api/up?dir=&name=up-big.bin'" "up_speed '$N/dav/up-big.bin'"
echo "range ..." >&2
measure range "range_time '$Z/f/big.bin'" "range_time '$N/big.bin'"
echo "listing ..." >&2
curl -s -H "$COOKIE" "$Z/api/list?dir=list2000" > "$data/listing.json"
measure listing "wrk_rate '$Z/api/list?dir=list2000'" "wrk_rate '$N/list2000/'"
static_rate=$(wrk_rate "$N/listing.json")

# Peak memory during 16 concurrent transfers, each from a fresh server so
# the high-water mark belongs to that load alone.
peak_during() {  # kind: up or down
    stop_zenvel; start_zenvel
    sleep 0.5
    local idle; idle=$(rss_kib "$zen_pid")
    local pids=()
    for i in $(seq 16); do
        if [[ $1 == up ]]; then
            curl -s -o /dev/null -H "$COOKIE" -H 'Expect:' -T "$work/quarter.bin" "$Z/api/up?dir=&name=up-q$i.bin" &
        else
            curl -s -o /dev/null -H "$COOKIE" "$Z/f/big.bin" -r 0-268435455 &
        fi
        pids+=($!)
    done
    wait "${pids[@]}"
    drain_events
    idle_kib=$idle
    peak_kib=$(hwm_kib "$zen_pid")
    rm -f "$data"/up-*
}
echo "memory ..." >&2
peak_during up
up_idle=$idle_kib up_peak=$peak_kib
peak_during down
down_idle=$idle_kib down_peak=$peak_kib

# Slow clients: 2,000 connections whose request heads never end, from one
# address and from forty, opened again whenever the server closes them.
# Meanwhile a phone on another address lists a folder and downloads 50 MiB.
FRESH=127.0.0.250
# Starts the connection holder with ARGS, its input and output on pipes of
# our own, since bash keeps one coprocess at a time and the server's runs:
# sets holder_in, holder_out and holder_pid.
start_holder() {  # args...
    local fifo="$work/holder"
    mkfifo "$fifo.in" "$fifo.out"
    python3 "$HOLD" "$@" < "$fifo.in" > "$fifo.out" &
    holder_pid=$!
    exec {holder_in}>"$fifo.in" {holder_out}<"$fifo.out"
    rm -f "$fifo.in" "$fifo.out"
}
slow_clients() {  # addresses
    start_holder slow "$ZPORT" 2000 "$1"
    IFS= read -r -t 300 -u "$holder_out" held
    sleep 1
    local list down
    list=$(curl -s -o /dev/null --max-time 60 --interface $FRESH -H "$COOKIE" -w '%{http_code} %{time_total}' "$Z/api/list?dir=list2000")
    down=$(curl -s -o /dev/null --max-time 60 --interface $FRESH -H "$COOKIE" -r 0-52428799 -w '%{http_code} %{time_total}' "$Z/f/big.bin")
    threads=$(awk '/^Threads:/ {print $2}' "/proc/$zen_pid/status")
    exec {holder_in}>&- {holder_out}<&-
    wait "$holder_pid" 2>/dev/null || true
    drain_events
    slow_result="${list} / ${down} / ${threads}"
}
echo "slow clients ..." >&2
slow_clients 1; slow_one=$slow_result
slow_clients 40; slow_forty=$slow_result

# Stop with 200 kept-alive connections, each after one answered request,
# from four addresses (one address may hold 64).
echo "stop ..." >&2
start_holder kept "$ZPORT" 200 4 "$COOKIE_VALUE"
IFS= read -r -t 60 -u "$holder_out" held
drain_events
t0=$(date +%s.%N)
printf 'stop\n' >&"$zin"
IFS= read -r -t 10 -u "$zout" stopped
t1=$(date +%s.%N)
stop_seconds=$(awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.3f", b - a}')
printf 'check\n' >&"$holder_in"
IFS= read -r -t 60 -u "$holder_out" cut

# ---------------------------------------------------------------- report
spread_row() {  # label name scale format
    printf '%-34s %22s %22s\n' "$1" "$(spread "$3" "$4" <<< "${runs[$2.z]}")" "$(spread "$3" "$4" <<< "${runs[$2.n]}")"
}
printf '\nmachine: %s, %s cores, Linux %s; %s alternating runs per figure after a warm-up\n' \
    "$(awk -F': ' '/^model name/ {print $2; exit}' /proc/cpuinfo)" "$(nproc)" "$(uname -r)" "$RUNS"
printf 'memory: %s\n' "$reporting_note"
printf '\n%-34s %22s %22s\n' "measure (min median max)" "zenvel" "nginx"
spread_row "download 1 GiB (MB/s)" download 1e-6 %.0f
spread_row "upload 1 GiB by PUT (MB/s)" upload 1e-6 %.0f
spread_row "range, last 1 MiB (ms)" range 1000 %.2f
spread_row "listing of 2,000 files (req/s)" listing 1 %.0f
printf '%-34s %22s %22s\n' "  same bytes as a static file" "" "$static_rate"
printf '\n%-34s %14s\n' "measure" "zenvel"
printf '%-34s %14s\n' "idle before uploads (KiB)" "$up_idle"
printf '%-34s %14s\n' "peak, 16 x 256 MiB uploads (KiB)" "$up_peak"
printf '%-34s %14s\n' "idle before downloads (KiB)" "$down_idle"
printf '%-34s %14s\n' "peak, 16 x 256 MiB downloads (KiB)" "$down_peak"
printf '%-34s %s\n' "slow heads, 1 address" "$slow_one"
printf '%-34s %s\n' "slow heads, 40 addresses" "$slow_forty"
printf '%-34s %s\n' "  (listing status s / 50 MiB status s / threads)" ""
printf '%-34s %14s\n' "stop, 200 connections (s)" "$stop_seconds"
printf '%-34s %14s\n' "  answer" "$stopped"
printf '%-34s %14s\n' "  connections seen cut" "$cut / 200"
echo
echo "ratios of the medians:"
echo "download  zenvel/nginx = $(ratio "${results[download.z]}" "${results[download.n]}")  (target >= 1.0)"
echo "upload    zenvel/nginx = $(ratio "${results[upload.z]}" "${results[upload.n]}")  (target >= 2)"
echo "range     zenvel/nginx = $(ratio "${results[range.z]}" "${results[range.n]}")  (latency; target <= 1.5)"
echo "listing   zenvel/nginx = $(ratio "${results[listing.z]}" "${results[listing.n]}")  (target >= 1.5; static file: $(ratio "${results[listing.z]}" "$static_rate"))"
echo "memory    uploads: +$(( (up_peak - up_idle) / 16 )) KiB per upload (target <= 1536); downloads: +$(( (down_peak - down_idle) / 16 )) KiB per download"
echo "stop      ${stop_seconds} s with 200 connections, $cut cut (target <= 0.4 s, all cut)"

"$BENCH/phone_page.sh" "$SERVE_POOL" "$RUNS"
"$BENCH/photos.sh" "$SERVE_POOL" "$RUNS"
