#!/usr/bin/env bash
# Times scenario runs of the game on the software GL driver: frames, processor
# seconds and processor milliseconds a frame of one run per scenario, at the
# scenario look of the test runs (tests/scenario/ci_look.cmake: a small window,
# no shadows, ambient occlusion or bloom) and at the default look (1600 x 900,
# default settings). Runs use the fixed frame step and the rasteriser in the
# calling thread, as the tests do.
#
#   tools/frame_timing.sh [binary] [scenario flag...]
#   tools/frame_timing.sh build/tessaranth --demotest
#
# Without flags it times the fixed set below. Each run happens in a fresh scratch
# folder. Compare two binaries by running the script for both at the same time,
# so both see the same machine load.
#
#   tools/frame_timing.sh --registered BUILD_DIR [binary]
#
# times every scenario CTest knows in BUILD_DIR (a configured test tree), once
# each, at the look and with the arguments of its CTest entry, and prints a
# Markdown table (docs/ci_costs.md keeps such figures): its flag, frames, processor
# seconds, processor milliseconds a frame and whether the run passed its
# checks. The binary defaults to the release build, build/tessaranth. Runs go
# one to a processor, as many at a time as the script may use (`taskset -c 2-7
# tools/frame_timing.sh ...` runs six at once, each pinned to one of them), under
# one virtual display. TIMING_ONLY=regex times only the entries whose names
# match it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

if [ "${1:-}" = "--registered" ]; then
  if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$@"
  fi
  build_dir=$(realpath "$2")
  binary=$(realpath "${3:-$root/build/tessaranth}")
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  # Each scenario entry as one line: name, tier, then its environment and runner
  # arguments, tab-separated, with the program and the work folder replaced.
  (cd "$build_dir" && ctest -N --show-only=json-v1) | python3 -c '
import json, re, sys
binary, scratch, only = sys.argv[1], sys.argv[2], sys.argv[3]
for t in json.load(sys.stdin)["tests"]:
    cmd = t.get("command") or []
    if not t["name"].startswith("scenario_") or "--exe" not in cmd:
        continue
    if only and not re.search(only, t["name"]):
        continue
    i = cmd.index("--exe")
    if not cmd[i + 1].endswith("/tessaranth"):
        continue
    cmd[i + 1] = binary
    w = cmd.index("--work")
    cmd[w + 1] = scratch + "/" + t["name"]
    props = {p["name"]: p["value"] for p in t.get("properties", [])}
    tier = "full" if "scenario-full" in props.get("LABELS", []) else "scenario"
    flag = cmd[cmd.index("--flag") + 1] if "--flag" in cmd else ""
    # The environment each entry carries (ENV, DRAW_EVERY) goes in front of the runner.
    envs = [v for v in props.get("ENVIRONMENT", []) if v]
    print("\t".join([t["name"], tier, flag, "env"] + envs + cmd))
' "$binary" "$scratch" "${TIMING_ONLY:-}" > "$scratch/list.tsv"
  mapfile -t cores < <(python3 -c 'import os; print("\n".join(map(str, sorted(os.sched_getaffinity(0)))))')
  # One queue of entries per processor, dealt out in turn.
  queue=0
  while IFS= read -r line; do
    printf '%s\n' "$line" >> "$scratch/queue.$queue"
    queue=$(( (queue + 1) % ${#cores[@]} ))
  done < "$scratch/list.tsv"
  run_queue() {
    local core=$1 file=$2 name tier flag user sys cpu frames status
    local -a entry
    while IFS=$'\t' read -r -a entry; do
      name=${entry[0]} tier=${entry[1]} flag=${entry[2]} status=yes
      TIMEFORMAT='%U %S'
      { time (env ALSOFT_DRIVERS=null TS_FIXED_STEP=1 LP_NUM_THREADS=0 taskset -c "$core" "${entry[@]:3}" \
          > "$scratch/$name.log" 2>&1) || status=no; } 2> "$scratch/$name.time" || status=no
      read -r user sys < "$scratch/$name.time"
      cpu=$(echo "$user + $sys" | bc)
      # An entry that runs the game more than once (the seed checks) keeps each
      # run's output in a folder of its own: its frames are those of all its runs.
      frames=$(find "$scratch/$name" -name stderr.txt -exec sed -nE 's/^prueba: ([0-9]+) cuadros$/\1/p' {} + 2>/dev/null |
        awk '{ n += $1 } END { if (NR) print n }' || true)
      if [ -n "$frames" ] && [ "$frames" -gt 0 ]; then
        printf '| %s | `%s` | %s | %d | %.1f | %.1f | %s |\n' "${name#scenario_}" "$flag" "$tier" "$frames" "$cpu" \
          "$(echo "1000 * $cpu / $frames" | bc -l)" "$status" > "$scratch/$name.row"
      else
        printf '| %s | `%s` | %s | ? | %.1f | ? | %s |\n' "${name#scenario_}" "$flag" "$tier" "$cpu" "$status" > "$scratch/$name.row"
      fi
      rm -rf "${scratch:?}/$name"
    done < "$file"
  }
  for q in "${!cores[@]}"; do
    [ -f "$scratch/queue.$q" ] && run_queue "${cores[$q]}" "$scratch/queue.$q" &
  done
  wait
  echo "| scenario | flag | tier | frames | cpu s | cpu ms/frame | passed |"
  echo "|---|---|---|---:|---:|---:|---|"
  total=0
  while IFS=$'\t' read -r name _; do
    cat "$scratch/$name.row"
    cpu=$(cut -d'|' -f6 "$scratch/$name.row")
    total=$(echo "$total + $cpu" | bc)
  done < "$scratch/list.tsv"
  printf '\n%d runs, %.0f processor seconds in all.\n' "$(wc -l < "$scratch/list.tsv")" "$total"
  exit 0
fi
binary=$(realpath "${1:-$root/build/tessaranth}")
shift || true
flags=("$@")
[ ${#flags[@]} -eq 0 ] && flags=(--demotest --watertest --citytest --snowtest --disclaimertest)

look_file="$root/tests/scenario/ci_look.cmake"
ci_window=$(sed -nE 's/^set\(TS_SCENARIO_WINDOW ([0-9]+x[0-9]+)\)/\1/p' "$look_file")
ci_samples=$(sed -nE 's/^set\(TS_SCENARIO_SAMPLES ([0-9]+)\)/\1/p' "$look_file")
mapfile -t ci_settings < <(sed -nE 's/^set\(TS_SCENARIO_CI_SETTINGS (.*)\)/\1/p' "$look_file" | tr ' ' '\n' | tr -d '"')

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
printf '%-16s %-8s %8s %9s %12s\n' scenario look frames "cpu s" "cpu ms/frame"
for flag in "${flags[@]}"; do
  for look in ci default; do
    dir="$scratch/${flag#--}-$look"
    mkdir -p "$dir"
    ln -s "$root/assets" "$dir/assets" 2>/dev/null || true
    window="" samples=""
    if [ "$look" = ci ]; then
      printf '%s\n' "${ci_settings[@]}" > "$dir/settings.ini"
      window="$ci_window"
      samples="$ci_samples"
    fi
    TIMEFORMAT='%U %S'
    { time (cd "$dir" && ALSOFT_DRIVERS=null TS_FIXED_STEP=1 LP_NUM_THREADS=0 TS_WINDOW="$window" TS_WINDOW_SAMPLES="$samples" \
      xvfb-run -a -s "-screen 0 1920x1080x24" "$binary" "$flag" out > out.txt 2> err.txt || true); } 2> "$dir/time.txt"
    read -r user sys < "$dir/time.txt"
    frames=$(sed -nE 's/^prueba: ([0-9]+) cuadros$/\1/p' "$dir/err.txt" | tail -n 1)
    cpu=$(echo "$user + $sys" | bc)
    if [ -n "$frames" ] && [ "$frames" -gt 0 ]; then
      printf '%-16s %-8s %8d %9.1f %12.1f\n' "$flag" "$look" "$frames" "$cpu" "$(echo "1000 * $cpu / $frames" | bc -l)"
    else
      printf '%-16s %-8s %8s %9.1f %12s\n' "$flag" "$look" "?" "$cpu" "?"
    fi
  done
done
