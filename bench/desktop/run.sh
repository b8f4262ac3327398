#!/bin/bash
# The desktop figures of `make bench`. The program shows its QR code only
# for a private LAN address, which a build machine may not have: it runs in
# a network namespace of its own with one (a veth pair, 192.168.50.2), and
# the measurement talks to it on that namespace's 127.0.0.1 only.
#
#   bench/desktop/run.sh PROBE [IDLE_SECONDS]
set -euo pipefail

here=$(dirname "$(realpath "$0")")
probe=$(realpath "$1")
ns="zvbench$$"

ip netns add "$ns"
trap 'ip netns delete "$ns"' EXIT
ip -n "$ns" link add zv0 type veth peer name zv1
ip -n "$ns" addr add 192.168.50.2/24 dev zv0
for link in lo zv0 zv1; do ip -n "$ns" link set "$link" up; done

ip netns exec "$ns" xvfb-run -a -s "-screen 0 1920x1080x24" python3 "$here/measure.py" "$probe" "${2:-60}"
