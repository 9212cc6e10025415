#!/usr/bin/env bash
# Runs one scenario twice through run_scenario.sh, the looks-only random source
# started at 0 and then elsewhere (TS_FX_SEED), and fails when the printed lines
# differ: sparks, smoke, blood spray and one-shot sound pitches must never decide
# what happens. Picture lines are left out (what a capture shows may differ), and
# times measured on the wall clock ("123 ms") are blanked.
#
#   looks_seed_check.sh --seed N --work DIR [run_scenario.sh arguments without --work]...
set -uo pipefail

seed="" work="" rest=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seed) seed="$2"; shift 2 ;;
    --work) work="$2"; shift 2 ;;
    *) rest+=("$1"); shift ;;
  esac
done
if [ -z "$seed" ] || [ -z "$work" ]; then
  echo "looks_seed_check: faltan --seed o --work" >&2
  exit 2
fi
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

TS_FX_SEED=0 bash "$here/run_scenario.sh" --work "$work/a" "${rest[@]}" || exit 1
TS_FX_SEED="$seed" bash "$here/run_scenario.sh" --work "$work/b" "${rest[@]}" || exit 1

lines() { grep -v '^captura: ' "$1/stdout.txt" | sed -E 's/[0-9]+([.][0-9]+)? ms/_ ms/g'; }
if ! diff <(lines "$work/a") <(lines "$work/b") >"$work/diff.txt"; then
  echo "FALLO: las lineas cambian con TS_FX_SEED=$seed (algo que pasa depende de un efecto):"
  head -n 40 "$work/diff.txt"
  exit 1
fi
echo "looks_seed_check: $(lines "$work/a" | wc -l) lineas iguales con TS_FX_SEED=0 y $seed"
