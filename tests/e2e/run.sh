#!/bin/sh
# Runs one scenario headless from a fresh profile. The script's header may name the exit code
# it ends with ("# exit: 1"), text its error output must hold ("# stderr: covered"), and extra
# options ("# args: --scene 03_GameplayScene"); the default exit code is 0.
set -u
bin=$1
script=$2
header() { sed -n "s/^# $1: //p" "$script"; }
want=$(header exit | head -n 1)
want=${want:-0}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# shellcheck disable=SC2046
"$bin" --headless --data-dir "$dir/data" --script "$script" $(header args) >"$dir/out" 2>"$dir/err"
got=$?
fail() {
  tail -n 30 "$dir/err"
  cat "$dir/out"
  echo "$script: $1"
  exit 1
}
[ "$got" -eq "$want" ] || fail "exit $got, wanted $want"
header stderr | while IFS= read -r text; do
  grep -qF -- "$text" "$dir/err" || { echo "missing in stderr: $text"; exit 1; }
done || fail "error output differs"
cat "$dir/out"
