# Starting and stopping the share server for a bench script, and reading
# its memory. Sourced; the caller sets SERVE_POOL, TOKEN, work (a scratch
# folder) and pool, and kills zen_pid in its cleanup.

# Starts serve_pool over $pool on a free port, with any further options
# given; sets zen_pid, Z (the base URL) and KEY_URL. Its events go to a
# file: a pipe nobody reads during a batch of 500 uploads would fill up
# and hold the server.
start_zenvel() {  # [serve_pool options...]
    local fifo="$work/commands" events="$work/events"
    rm -f "$fifo" "$events"
    mkfifo "$fifo"
    "$SERVE_POOL" --pool "$pool" --token "$TOKEN" --port 0 "$@" < "$fifo" > "$events" &
    zen_pid=$!
    exec {zin}>"$fifo"
    local first=
    for _ in $(seq 100); do
        first=$(head -n 1 "$events" 2>/dev/null || true)
        [[ -n "$first" ]] && break
        sleep 0.1
    done
    [[ "$first" == *'"port":'* ]] || { echo "serve_pool did not start: $first" >&2; exit 1; }
    local port=${first#*\"port\":}
    Z="http://127.0.0.1:${port%%,*}"
    KEY_URL="$Z/?k=$TOKEN"
}

stop_zenvel() {
    printf 'quit\n' >&"$zin"
    exec {zin}>&-
    wait "$zen_pid" 2>/dev/null || true
    zen_pid=
}

rss_kib() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }
hwm_kib() { awk '/^VmHWM:/ {print $2}' "/proc/$1/status"; }

# The most memory the server held while PID (a load on it) ran: VmRSS
# read every 0.2 s and VmHWM after, the larger of the two, since the
# kernel folds each thread's count of pages into VmHWM only now and then,
# so a sample of VmRSS may lie above it.
peak_kib_while() {  # pid
    local most=0 rss hwm
    while kill -0 "$1" 2>/dev/null; do
        rss=$(rss_kib "$zen_pid")
        ((rss > most)) && most=$rss
        sleep 0.2
    done
    hwm=$(hwm_kib "$zen_pid")
    echo $(( hwm > most ? hwm : most ))
}
