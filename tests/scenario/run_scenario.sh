#!/usr/bin/env bash
# Runs the game once on a scenario flag in a scratch working folder and checks what
# the run left behind. Used by CTest through ts_add_scenario (tests/CMakeLists.txt).
#
#   run_scenario.sh --exe PATH --flag FLAG --work DIR [--timeout SECONDS] [--exit CODE]
#                   [--arg ARG]... [--assets DIR] [--captures N] [--min-captures N]
#                   [--line ERE]... [--value ERE MIN MAX]... [--setting KEY=VALUE]...
#                   [--known-flags FILE] [--window WxH]
#
# With --known-flags (one flag a line), a flag not in the file fails at once: the
# game itself ignores arguments it does not know, so such a run would prove nothing.
#
# The game runs as `PATH FLAG out ARG...` inside DIR (emptied first), with
# ALSOFT_DRIVERS=null, TS_FIXED_STEP=1, the rasteriser in the calling thread
# (LP_NUM_THREADS=0 unless set), an empty X compose table (XCOMPOSEFILE=/dev/null
# unless set) and TS_WINDOW=WxH, under xvfb-run when there is no
# display. Each --setting line is written to the folder's "settings.ini" before the
# run (scenario runs lower the graphics settings there so software rendering keeps up).
# Checks: the run ends before the timeout (a hang guard: the game's own clock is the
# fixed step) with the expected exit code; no sanitizer report; the game ran a
# script for the flag; every --line pattern matches a line of standard output; every
# --value pattern (one capture group) matches at least one line and every match lies
# within [MIN, MAX]; the number of pictures (BMP files in out/ and "captura: " lines)
# is N; each picture is a sound 24-bit BMP that is not one flat colour.
set -uo pipefail

exe="" flag="" work="" timeout_s=600 want_exit=0 assets="" captures="" min_captures="" known_flags="" window=""
args=() lines=() values=() settings=()
while [ $# -gt 0 ]; do
  case "$1" in
    --exe) exe="$2"; shift 2 ;;
    --flag) flag="$2"; shift 2 ;;
    --work) work="$2"; shift 2 ;;
    --timeout) timeout_s="$2"; shift 2 ;;
    --exit) want_exit="$2"; shift 2 ;;
    --arg) args+=("$2"); shift 2 ;;
    --assets) assets="$2"; shift 2 ;;
    --captures) captures="$2"; shift 2 ;;
    --min-captures) min_captures="$2"; shift 2 ;;
    --line) lines+=("$2"); shift 2 ;;
    --value) values+=("$2" "$3" "$4"); shift 4 ;;
    --known-flags) known_flags="$2"; shift 2 ;;
    --window) window="$2"; shift 2 ;;
    --setting) settings+=("$2"); shift 2 ;;
    *) echo "run_scenario: argumento desconocido: $1" >&2; exit 2 ;;
  esac
done
if [ -z "$exe" ] || [ -z "$flag" ] || [ -z "$work" ]; then
  echo "run_scenario: faltan --exe, --flag o --work" >&2
  exit 2
fi

# The checks below start as few programs as they can: on a virtual machine each
# one costs 10-20 ms of processor, and the suite runs this script 230 times.
if [ -n "$known_flags" ]; then
  known=()
  [ -r "$known_flags" ] && mapfile -t known < "$known_flags"
  listed=0
  for k in "${known[@]+"${known[@]}"}"; do
    if [ "$k" = "$flag" ]; then listed=1; break; fi
  done
  if [ "$listed" -eq 0 ]; then
    echo "FALLO: bandera desconocida: $flag (no esta en $known_flags)"
    exit 2
  fi
fi

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
failures=0
fail() { echo "FALLO: $*"; failures=$((failures + 1)); }

rm -rf -- "$work"
if ! mkdir -p -- "$work" || ! cd -- "$work"; then
  echo "FALLO: no se pudo crear la carpeta de trabajo: $work"
  exit 2
fi
if [ -n "$assets" ] && [ -d "$assets" ]; then ln -s -- "$assets" assets; fi
if [ "${#settings[@]}" -gt 0 ]; then printf '%s\n' "${settings[@]}" > settings.ini; fi

export ALSOFT_DRIVERS=null
export TS_FIXED_STEP=1
export LP_NUM_THREADS="${LP_NUM_THREADS:-0}"
if [ -n "$window" ]; then export TS_WINDOW="$window"; fi
# The window library opens the X input method, which reads the locale's whole
# compose table (thousands of lines, about 30 ms of a run under the sanitizers).
# A scenario types nothing through the X server, so an empty table serves.
export XCOMPOSEFILE="${XCOMPOSEFILE:-/dev/null}"
# Leaks inside the system's graphics and audio libraries are not the game's.
if [ -z "${LSAN_OPTIONS:-}" ] && [ -f "$repo/scripts/lsan.supp" ]; then
  export LSAN_OPTIONS="suppressions=$repo/scripts/lsan.supp:print_suppressions=0"
fi
# The system GL driver is unloaded when the window library shuts down, so the
# leak checker cannot attribute its allocations at exit; the game's own leaks
# are caught by the unit tests. Every other sanitizer report still fails the run.
# Freed pages also stay with the allocator (see scripts/test): handing them back
# cost a third of a run's processor time. Freed memory waits in a quarantine of
# 64 MB instead of the default 256 MB before it is used again: a use after free
# is still caught while the block waits there, and a run no longer touches up
# to a gigabyte of fresh pages (a third of a short run's processor time went
# to page faults and to the sanitizer mapping new memory).
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0:allocator_release_to_os_interval_ms=-1:quarantine_size_mb=64"
launcher=()
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  launcher=(xvfb-run -a -s "-screen 0 1920x1080x24")
fi

printf -v start '%(%s)T' -1
timeout --kill-after=10 "$timeout_s" "${launcher[@]}" "$exe" "$flag" out "${args[@]}" >stdout.txt 2>stderr.txt
rc=$?
printf -v end '%(%s)T' -1
echo "run_scenario: $flag terminado con codigo $rc en $(( end - start )) s"

# --- exit and time ---------------------------------------------------------
if [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ]; then
  fail "se agoto el tiempo ($timeout_s s de reloj: el juego se colgo o la maquina no da abasto)"
elif [ "$rc" -ne "$want_exit" ]; then
  fail "codigo de salida $rc, esperado $want_exit"
fi
# One pass over the error output for its three kinds of telling line.
sanitizer=0 no_script=0 no_out=0
while IFS= read -r hit; do
  case "$hit" in
    "Esta prueba no tiene guion") no_script=1 ;;
    "No se pudo crear la carpeta de salida") no_out=1 ;;
    *) sanitizer=1 ;;
  esac
done < <(grep -Eo -e 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:' \
                  -e '^Esta prueba no tiene guion' -e '^No se pudo crear la carpeta de salida' stderr.txt)
[ "$sanitizer" -eq 0 ] || fail "informe del sanitizador en la salida de errores"
[ "$no_script" -eq 0 ] || fail "el juego no tiene guion para $flag"
[ "$no_out" -eq 0 ] || fail "el juego no pudo crear la carpeta de salida"

# --- required lines and numeric bounds -------------------------------------
for re in "${lines[@]+"${lines[@]}"}"; do
  grep -Eq -- "$re" stdout.txt || fail "ninguna linea coincide con: $re"
done
i=0
while [ $i -lt ${#values[@]} ]; do
  re="${values[$i]}" lo="${values[$((i + 1))]}" hi="${values[$((i + 2))]}"
  i=$((i + 3))
  sep=$'\001'
  found=$(sed -nE "s${sep}^.*${re}.*\$${sep}\\1${sep}p" stdout.txt)
  if [ -z "$found" ]; then
    fail "ninguna linea con valor para: $re"
    continue
  fi
  bad=$(printf '%s\n' "$found" | awk -v lo="$lo" -v hi="$hi" \
    '{ if ($0 !~ /^[-+]?[0-9]*\.?[0-9]+([eE][-+]?[0-9]+)?$/ || $0 + 0 < lo + 0 || $0 + 0 > hi + 0) print $0 }')
  [ -z "$bad" ] || fail "valores fuera de [$lo, $hi] para $re: $(echo $bad)"
done

# --- pictures ---------------------------------------------------------------
# A sound picture: "BM", 24 bits a pixel, a positive size whose rows fit in the
# file, and at least two colours. bmp_problem_read reads one picture with a few
# programs; the loop below reads every picture's size and header with two
# programs for the whole folder and each picture's pixels with one `cmp`.
bmp_problem_read() {
  local f="$1" w h bpp stride size rows pixels
  [ "$(head -c 2 -- "$f")" = "BM" ] || { echo "no es un BMP"; return; }
  read -r w h <<<"$(od -An -t d4 -j 18 -N 8 -- "$f")"
  bpp=$(od -An -t u2 -j 28 -N 2 -- "$f" | tr -d ' ')
  [ "$bpp" = 24 ] || { echo "no es de 24 bits"; return; }
  if [ "${w:-0}" -le 0 ] || [ "${h:-0}" -le 0 ]; then echo "tamano ${w}x${h}"; return; fi
  stride=$(( (w * 3 + 3) / 4 * 4 ))
  size=$(stat -c %s -- "$f")
  [ "$size" -ge $(( 54 + stride * h )) ] || { echo "cortado ($size bytes)"; return; }
  # Rows that differ mean at least two colours; else look inside the one row.
  rows=$(od -An -v -tx1 -w"$stride" -j 54 -N $(( stride * h )) -- "$f" | uniq | head -n 2 | wc -l)
  [ "$rows" -gt 1 ] && return
  pixels=$(od -An -v -tx1 -w3 -j 54 -N $(( w * 3 )) -- "$f" | sort -u | head -n 2 | wc -l)
  [ "$pixels" -gt 1 ] || echo "de un solo color"
}
# Sets `problem` for picture $1 of $2 bytes whose first 54 bytes follow.
bmp_problem_header() {
  local f="$1" size="$2" w h bpp stride
  shift 2
  problem=""
  if [ "$1" != 66 ] || [ "$2" != 77 ]; then problem="no es un BMP"; return; fi
  w=$(( ${19} | (${20} << 8) | (${21} << 16) | (${22} << 24) ))
  h=$(( ${23} | (${24} << 8) | (${25} << 16) | (${26} << 24) ))
  [ "$w" -lt 2147483648 ] || w=$(( w - 4294967296 ))
  [ "$h" -lt 2147483648 ] || h=$(( h - 4294967296 ))
  bpp=$(( ${29} | (${30} << 8) ))
  [ "$bpp" = 24 ] || { problem="no es de 24 bits"; return; }
  if [ "$w" -le 0 ] || [ "$h" -le 0 ]; then problem="tamano ${w}x${h}"; return; fi
  stride=$(( (w * 3 + 3) / 4 * 4 ))
  [ "$size" -ge $(( 54 + stride * h )) ] || { problem="cortado ($size bytes)"; return; }
  if [ "$stride" -ne $(( w * 3 )) ]; then
    problem=$(bmp_problem_read "$f")
    return
  fi
  # Rows without padding: one colour exactly when every pixel byte equals the
  # byte one pixel further on.
  if cmp -s -n $(( stride * h - 3 )) -i 54:57 -- "$f" "$f"; then problem="de un solo color"; fi
}
shopt -s nullglob
bmps=(out/*.bmp)
announced_paths=()
mapfile -t announced_paths < <(sed -n 's/^captura: //p' stdout.txt)
announced=${#announced_paths[@]}
for path in "${announced_paths[@]+"${announced_paths[@]}"}"; do
  [ -f "$path" ] || fail "la captura anunciada no existe: $path"
done
if [ "${#bmps[@]}" -gt 0 ]; then
  sizes=() headers=() whole=()
  mapfile -t sizes < <(stat -c %s -- "${bmps[@]}")
  # A picture shorter than a header would shift the next ones' bytes: it is read alone.
  for k in "${!bmps[@]}"; do [ "${sizes[$k]:-0}" -ge 54 ] && whole+=("${bmps[$k]}"); done
  if [ "${#whole[@]}" -gt 0 ]; then
    mapfile -t headers < <(head -q -c 54 -- "${whole[@]}" | od -An -v -tu1 -w54)
  fi
  n=0
  for k in "${!bmps[@]}"; do
    f="${bmps[$k]}"
    if [ "${sizes[$k]:-0}" -ge 54 ]; then
      # shellcheck disable=SC2086  # the header's bytes are its words
      bmp_problem_header "$f" "${sizes[$k]}" ${headers[$n]}
      n=$((n + 1))
    else
      problem=$(bmp_problem_read "$f")
    fi
    [ -z "$problem" ] || fail "captura $f: $problem"
  done
fi
if [ -n "$captures" ]; then
  [ "${#bmps[@]}" -eq "$captures" ] || fail "capturas: ${#bmps[@]}, esperadas $captures"
  [ "$announced" -eq "$captures" ] || fail "lineas de captura: $announced, esperadas $captures"
fi
if [ -n "$min_captures" ] && [ "${#bmps[@]}" -lt "$min_captures" ]; then
  fail "capturas: ${#bmps[@]}, esperadas al menos $min_captures"
fi

if [ "$failures" -gt 0 ]; then
  echo "--- salida (ultimas lineas) ---"; tail -n 25 stdout.txt
  echo "--- errores (ultimas lineas) ---"; tail -n 25 stderr.txt
  exit 1
fi
echo "run_scenario: $flag correcto (${#bmps[@]} capturas)"
