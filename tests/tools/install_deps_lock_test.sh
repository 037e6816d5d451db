#!/usr/bin/env bash
# tools/install-deps against a package tool that reports its lock held: it waits, saying so, and
# goes on once the lock is free; a lock that stays held ends it with status 1 and what to do.
set -euo pipefail
install_deps=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
# A dpkg-query that knows no package, and an apt-get that finds the lock held for the first
# $LOCKED_TRIES calls (counted in a file), then succeeds.
printf '#!/bin/sh\nexit 1\n' > "$work/bin/dpkg-query"
cat > "$work/bin/apt-get" <<'FAKE'
#!/bin/sh
count=$(cat "$TRIES_FILE" 2>/dev/null || echo 0)
echo $((count + 1)) > "$TRIES_FILE"
if [ "$count" -lt "$LOCKED_TRIES" ]; then
  echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (apt-get)" >&2
  exit 100
fi
exit 0
FAKE
printf '#!/bin/sh\n"$@"\n' > "$work/bin/sudo"
chmod +x "$work/bin/"*

# run LOCKED_TRIES WAIT: install-deps with the fakes first on PATH; its output in $work/out.
run() {
  rm -f "$work/tries"
  status=0
  PATH="$work/bin:$PATH" TRIES_FILE="$work/tries" LOCKED_TRIES=$1 INSTALL_DEPS_LOCK_WAIT=$2 \
    INSTALL_DEPS_RETRY_PAUSE=0.1 "$install_deps" > "$work/out" 2>&1 || status=$?
}
fail() { echo "FAILED: $1"; cat "$work/out"; exit 1; }

run 3 30
[ "$status" -eq 0 ] || fail "a lock freed after three tries should let it go on (status $status)"
grep -q "waiting up to 30 seconds" "$work/out" || fail "the wait is not said"
[ "$(grep -c waiting "$work/out")" -eq 1 ] || fail "the wait is said more than once"

run 1000000 1
[ "$status" -eq 1 ] || fail "a lock that stays held should end with status 1 (status $status)"
grep -q "then run this again" "$work/out" || fail "no sentence says what to do"
grep -q "Could not get lock" "$work/out" && fail "the package tool's raw error is shown"
echo "install-deps waits for a held package lock: passed"
