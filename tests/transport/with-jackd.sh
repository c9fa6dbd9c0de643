#!/usr/bin/env bash
# Runs a test binary beside a JACK server of its own (dummy driver, no
# realtime, a patient client timeout for loaded machines) and stops the
# server afterwards. The server runs synchronously: in its default mode it
# starts the next cycle without waiting for a late client, and then loses or
# doubles MIDI events between clients (seen on a loaded machine between two
# plain JACK clients), which a test would take for the editor's fault. When
# the server cannot start, the test still runs and is told why in
# ZEL7A_JACK_UNAVAILABLE, so that it can report itself skipped.
#
# One server name for every run: JACK keeps a slot per server name it has
# seen (eight at most) and frees a dead server's slot only when that name
# starts again. A lock keeps runs from several build trees apart.
set -u
test_binary=$1
shift

server="zel7a-test"
log=$(mktemp)
export JACK_DEFAULT_SERVER=$server JACK_NO_START_SERVER=1 JACK_NO_AUDIO_RESERVATION=1
jackd_pid=""

# jackd --sync can take minutes to exit after SIGTERM once clients have come
# and gone (it waits out its client timeouts); nothing of its state is needed
# after the test, so it gets a few seconds and is then killed.
cleanup() {
    if [ -n "$jackd_pid" ]; then
        kill "$jackd_pid" 2>/dev/null
        for _ in $(seq 50); do
            kill -0 "$jackd_pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL "$jackd_pid" 2>/dev/null
        wait "$jackd_pid" 2>/dev/null
    fi
    rm -f "$log"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

exec 9>"${TMPDIR:-/tmp}/zel7a-jack-test.lock"
flock -w 600 9

if ! command -v jackd >/dev/null 2>&1; then
    export ZEL7A_JACK_UNAVAILABLE="jackd is not installed (Debian package jackd2)"
elif [ "$(jack_wait -c -s "$server" 2>/dev/null)" = "running" ]; then
    : # a server of this name is left from an interrupted run: use it as it is
else
    jackd --sync --no-realtime -t 10000 -n "$server" -d dummy -r 48000 -p 1024 >"$log" 2>&1 &
    jackd_pid=$!
    if ! jack_wait -w -s "$server" -t 10 >/dev/null 2>&1 || ! kill -0 "$jackd_pid" 2>/dev/null; then
        export ZEL7A_JACK_UNAVAILABLE="jackd -d dummy did not start: $(grep -v -e '^Copyright' -e 'WARRANTY' -e 'free software' -e 'COPYING' "$log" | tr '\n' ' ')"
    fi
fi

"$test_binary" "$@"
