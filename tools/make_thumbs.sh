#!/usr/bin/env bash
# Makes the spawn panel's pictures: runs the game's thumbnail photographs
# ("--spawnthumbs") under Xvfb on the fixed frame step into a scratch folder,
# then turns each BMP into assets/thumbs/<key>.png (640 × 360) with the
# converter built beside the game. The pictures are not kept in git; without
# them the panel shows text cells.
#
# Usage: tools/make_thumbs.sh [build folder]   (default: <repo>/build)
#        THUMBS_ONLY=human,car_jeep tools/make_thumbs.sh   (only those photographs)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
if [ ! -d "$build" ]; then
  echo "make_thumbs: there is no folder $build" >&2
  exit 1
fi
build="$(cd "$build" && pwd)"
game="$build/tessaranth"
convert="$build/ts_thumb_convert"
for exe in "$game" "$convert"; do
  if [ ! -x "$exe" ]; then
    echo "make_thumbs: $exe is missing (build it first: ninja -C $build tessaranth ts_thumb_convert)" >&2
    exit 1
  fi
done
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/out"
# The run reads "assets" from its working folder.
ln -s "$root/assets" "$scratch/assets"
if ! (cd "$scratch" && ALSOFT_DRIVERS=null TS_FIXED_STEP=1 TS_MUTE=1 \
  xvfb-run -a -s "-screen 0 1920x1080x24" "$game" --spawnthumbs "$scratch/out") > "$scratch/run.txt" 2>&1; then
  tail -n 20 "$scratch/run.txt" >&2
  echo "make_thumbs: the game's run failed" >&2
  exit 1
fi
grep '^thumbs: ' "$scratch/run.txt" || true
mkdir -p "$root/assets/thumbs"
count=0
for bmp in "$scratch"/out/*.bmp; do
  [ -e "$bmp" ] || continue
  key="$(basename "$bmp" .bmp)"
  "$convert" "$bmp" "$root/assets/thumbs/$key.png"
  count=$((count + 1))
done
echo "make_thumbs: $count pictures in $root/assets/thumbs"
