#!/bin/sh
# Runs the firewall live test program against a real firewall:
#   firewall_live.sh none|ufw|firewalld PROGRAM [ARGUMENTS...]
# The program runs in a network namespace of its own with that firewall
# switched on (or none), joined by a veth pair to a second namespace that
# plays the phone. Inside it, a private mount namespace gives /run and the
# firewalls' settings folders private copies, and firewalld a system bus of
# its own, so nothing of the machine's own network, firewall, bus or
# settings is touched. Everything started here ends with the test, and the
# namespaces are deleted. Needs root; exits 77 (skipped) without it.
set -eu

skip() {
    echo "skipped: $*"
    exit 77
}

fail() {
    echo "firewall_live: $*" >&2
    exit 1
}

# --- inside the namespaces ------------------------------------------------
if [ "${1:-}" = inside ]; then
    kind=$2 work=$3 phone=$4 program=$5
    shift 5
    # The phone's namespace stays reachable through this descriptor once
    # /run is replaced below.
    exec 7<"/run/netns/$phone"
    mount -t tmpfs zvfw-run /run
    # ufw keeps its rules in /etc/ufw and its default policies in
    # /etc/default/ufw; firewalld its own settings in /etc/firewalld, and
    # with that folder empty it starts from the packaged defaults.
    if [ -d /etc/ufw ]; then
        mkdir "$work/ufw"
        cp -a /etc/ufw/. "$work/ufw/"
        mount --bind "$work/ufw" /etc/ufw
        cp -a /etc/default/ufw "$work/ufw.defaults"
        mount --bind "$work/ufw.defaults" /etc/default/ufw
    fi
    if [ -d /etc/firewalld ]; then
        mkdir -m 750 "$work/firewalld"
        mount --bind "$work/firewalld" /etc/firewalld
    fi

    daemons=""
    stop_daemons() {
        for pid in $daemons; do
            kill "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
        done
    }
    trap stop_daemons EXIT

    case "$kind" in
    none) ;;
    ufw)
        # The packaged rules and incoming traffic denied, whatever this
        # machine's own ufw holds.
        ufw --force reset >/dev/null
        ufw default deny incoming >/dev/null
        ufw --force enable >/dev/null
        ;;
    firewalld)
        mkdir /run/dbus
        cat >"$work/bus.conf" <<'EOF'
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=/run/dbus/system_bus_socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="root"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
EOF
        dbus-daemon --config-file="$work/bus.conf" --nofork --nopidfile 2>"$work/bus.log" &
        daemons="$!"
        tries=0
        until [ -S /run/dbus/system_bus_socket ]; do
            tries=$((tries + 1))
            [ "$tries" -le 100 ] || fail "the private system bus did not start"
            sleep 0.1
        done
        firewalld --nofork --nopid --log-target console >"$work/firewalld.log" 2>&1 &
        daemons="$! $daemons"
        tries=0
        until timeout 10 firewall-cmd --state >/dev/null 2>&1; do
            tries=$((tries + 1))
            [ "$tries" -le 150 ] || { cat "$work/firewalld.log" >&2; fail "firewalld did not start"; }
            sleep 0.2
        done
        ;;
    *) fail "unknown firewall $kind" ;;
    esac

    status=0
    ZV_FW_LIVE="$kind" ZV_FW_PHONE=/proc/self/fd/7 "$program" "$@" || status=$?
    exit "$status"
fi

# --- outside: the two namespaces and the link between them ---------------
kind=$1 program=$2
shift 2
[ "$(id -u)" = 0 ] || skip "network namespaces need root"
for tool in ip unshare mount; do
    command -v "$tool" >/dev/null 2>&1 || skip "no $tool here"
done
case "$kind" in
ufw) [ -x /usr/sbin/ufw ] || skip "ufw is not installed" ;;
firewalld)
    for tool in firewalld firewall-cmd dbus-daemon; do
        command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed"
    done
    ;;
esac

host="zvfw-host-$$"
phone="zvfw-phone-$$"
work=$(mktemp -d "${TMPDIR:-/tmp}/zvfw.XXXXXX")
cleanup() {
    ip netns delete "$host" 2>/dev/null || true
    ip netns delete "$phone" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

ip netns add "$host"
ip netns add "$phone"
ip -n "$host" link add zvfw0 type veth peer name zvfw1 netns "$phone"
ip -n "$host" addr add 192.168.51.1/24 dev zvfw0
ip -n "$phone" addr add 192.168.51.2/24 dev zvfw1
for ns in "$host" "$phone"; do ip -n "$ns" link set lo up; done
ip -n "$host" link set zvfw0 up
ip -n "$phone" link set zvfw1 up

status=0
ip netns exec "$host" unshare --mount --propagation private \
    sh "$0" inside "$kind" "$work" "$phone" "$program" "$@" || status=$?
exit "$status"
