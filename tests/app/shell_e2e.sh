#!/usr/bin/env bash
# End-to-end checks of the real executable under a virtual display:
#   start_close  - starts, prints its start lines in order, closes on request, exits 0
#   no_display   - without a display prints exactly "No se pudo iniciar GLFW", exits 1
#   crash        - a SIGSEGV leaves crash.log with the code line and frame lines
#   audiotest    - the loudness check runs without a window and ends with the handle released
#   exportguns   - writes the 30 built-in weapons as definition files without a window, exits 0
#   exportguns_unwritable - a folder that cannot be made: 30 ERROR lines, exit 1
# Usage: shell_e2e.sh CASE GAME_EXE CLOSE_TOOL
set -u
case_name="$1"; game="$2"; closer="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
export ALSOFT_DRIVERS=null
# The system GL driver is unloaded before exit, so the leak checker cannot
# attribute its allocations; leaks of our own code are caught by the unit tests.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"

fail() { echo "FALLO: $*"; echo "--- stdout"; cat out.txt 2>/dev/null; echo "--- stderr"; cat err.txt 2>/dev/null; exit 1; }

# Waits until the game has printed its GL line (start-up done), at most 60 s.
wait_started() {
    for _ in $(seq 1 600); do
        grep -q "^OpenGL: " out.txt 2>/dev/null && grep -q "^=== Tessaranth ===" out.txt && return 0
        kill -0 "$1" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

case "$case_name" in
start_close)
    "$game" >out.txt 2>err.txt &
    pid=$!
    wait_started "$pid" || fail "no arranco"
    sleep 1
    "$closer" "$pid" || fail "no se encontro la ventana"
    for _ in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && { kill -9 "$pid"; fail "no se cerro"; }
    wait "$pid"; rc=$?
    [ "$rc" -eq 0 ] || fail "codigo de salida $rc"
    steam=$(grep -n "^Steam: " out.txt | head -1 | cut -d: -f1)
    gl=$(grep -n "^OpenGL: " out.txt | head -1 | cut -d: -f1)
    banner=$(grep -n "^=== Tessaranth ===" out.txt | head -1 | cut -d: -f1)
    [ -n "$steam" ] && [ -n "$gl" ] && [ -n "$banner" ] || fail "faltan lineas de arranque"
    [ "$steam" -lt "$gl" ] && [ "$gl" -lt "$banner" ] || fail "lineas de arranque fuera de orden"
    grep -q "^OpenGL: [0-9]" out.txt || fail "la version de OpenGL no va primero"
    [ ! -e crash.log ] || fail "crash.log en un cierre normal"
    ;;
no_display)
    env -u DISPLAY -u WAYLAND_DISPLAY "$game" >out.txt 2>err.txt
    rc=$?
    [ "$rc" -eq 1 ] || fail "codigo de salida $rc"
    [ "$(cat err.txt)" = "No se pudo iniciar GLFW" ] || fail "stderr inesperado"
    ;;
crash)
    ASAN_OPTIONS="${ASAN_OPTIONS:-}:handle_segv=0" "$game" >out.txt 2>err.txt &
    pid=$!
    wait_started "$pid" || fail "no arranco"
    kill -SEGV "$pid"
    wait "$pid"; rc=$?
    [ "$rc" -ne 0 ] || fail "el proceso termino con 0 tras SIGSEGV"
    [ -f crash.log ] || fail "no hay crash.log"
    grep -q "^=== CRASH: excepcion 0xC0000005 en 0x[0-9A-F]\{16\} ===$" crash.log || { cat crash.log; fail "cabecera"; }
    frames=$(grep -c "^  [ 0-9][0-9] " crash.log)
    [ "$frames" -ge 1 ] || { cat crash.log; fail "sin marcos"; }
    [ "$frames" -le 32 ] || fail "mas de 32 marcos"
    grep -q "=== CRASH" err.txt || fail "el informe no salio por stderr"
    ;;
audiotest)
    # Runs before any window: works without a display and returns 0.
    env -u DISPLAY "$game" --audiotest >out.txt 2>err.txt
    rc=$?
    [ "$rc" -eq 0 ] || fail "codigo de salida $rc"
    [ "$(grep -c " rms=[0-9.]* " out.txt)" -eq 9 ] || fail "no hay nueve mediciones"
    grep " rms=" out.txt | head -1 | grep -q "^silencio de base .* SILENCIO$" || fail "la base no es silencio"
    [ "$(tail -1 out.txt)" = "manija liberada: si" ] || fail "la manija sigue viva"
    ;;
exportguns)
    env -u DISPLAY "$game" --exportguns "$work/scratch/armas" >out.txt 2>err.txt
    rc=$?
    [ "$rc" -eq 0 ] || fail "codigo de salida $rc"
    [ "$(grep -c "^ok $work/scratch/armas/[a-z]*\.txt$" out.txt)" -eq 30 ] || fail "no hay 30 lineas ok"
    ! grep -q "^ERROR " out.txt || fail "lineas ERROR"
    [ "$(find "$work/scratch/armas" -maxdepth 1 -name '*.txt' | wc -l)" -eq 30 ] || fail "no hay 30 archivos"
    for key in pistol shotgun minigun javelin machete; do
        [ -s "$work/scratch/armas/$key.txt" ] || fail "falta $key.txt"
        head -1 "$work/scratch/armas/$key.txt" | grep -qx "slot = $key" || fail "$key.txt no empieza por su slot"
    done
    ;;
exportguns_unwritable)
    # A regular file where a folder should be: nothing can be created below it.
    : >blocker
    env -u DISPLAY "$game" --exportguns "$work/blocker/armas" >out.txt 2>err.txt
    rc=$?
    [ "$rc" -eq 1 ] || fail "codigo de salida $rc"
    [ "$(grep -c "^ERROR $work/blocker/armas/[a-z]*\.txt$" out.txt)" -eq 30 ] || fail "no hay 30 lineas ERROR"
    ! grep -q "^ok " out.txt || fail "lineas ok"
    ;;
*) fail "caso desconocido $case_name" ;;
esac
echo "ok: $case_name"
