#!/usr/bin/env bash
# Times scenario runs of the game on the software GL driver: wall clock and CPU
# seconds of one run per scenario, at the default settings and at low ones
# (quarter render scale, no shadows, ambient occlusion or bloom).
#
#   tools/frame_timing.sh [binary] [scenario flag...]
#   tools/frame_timing.sh build/tessaranth --citytest --streamexit
#
# Each run happens in a fresh scratch folder. Compare two binaries by running
# the script for both at the same time, so both see the same machine load.
set -euo pipefail
binary=$(realpath "${1:-build/tessaranth}")
shift || true
flags=("$@")
[ ${#flags[@]} -eq 0 ] && flags=(--citytest --streamexit)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for flag in "${flags[@]}"; do
  for look in default low; do
    dir="$scratch/${flag#--}-$look"
    mkdir -p "$dir"
    [ "$look" = low ] && printf 'renderScale=0.25\nshadows=0\nssao=0\nbloom=0\n' > "$dir/settings.ini"
    TIMEFORMAT='%R %U %S'
    { time (cd "$dir" && ALSOFT_DRIVERS=null TS_FIXED_STEP=1 \
      xvfb-run -a -s "-screen 0 1920x1080x24" "$binary" "$flag" out > log.txt 2>&1 || true); } 2> "$dir/time.txt"
    read -r wall user sys < "$dir/time.txt"
    printf '%-14s %-8s wall %7.1f s  cpu %7.1f s\n' "$flag" "$look" "$wall" "$(echo "$user + $sys" | bc)"
  done
done
