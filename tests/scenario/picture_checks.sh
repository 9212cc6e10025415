#!/usr/bin/env bash
# The runner's picture checks on hand-made BMP files: a stand-in game writes one
# folder of pictures, sound and broken, and the runner must name exactly the
# broken ones with the right reason.
#
#   picture_checks.sh RUNNER WORK_DIR
set -uo pipefail
runner="$1" work="$2"
rm -rf -- "$work"
mkdir -p -- "$work" || exit 2
game="$work/stand_in_game.sh"

cat >"$game" <<'GAME'
#!/usr/bin/env bash
# bmp NAME WIDTH HEIGHT BPP PIXELS... : each PIXELS word is "RRGGBB" repeated
# over the row (the words are used in turn, row after row); CUT=n drops n bytes
# from the end; SIG replaces "BM".
le32() { # appends a little-endian 32-bit value to `bytes` as printf escapes
  local v=$(( $1 & 0xffffffff )) e
  printf -v e '\\x%02x\\x%02x\\x%02x\\x%02x' $((v & 255)) $(((v >> 8) & 255)) $(((v >> 16) & 255)) $(((v >> 24) & 255))
  bytes+=$e
}
bmp() {
  local name=$1 w=$2 h=$3 bpp=$4; shift 4
  local rows=$(( h < 0 ? -h : h )) stride=$(( (w * 3 + 3) / 4 * 4 )) f="out/$name.bmp" e
  bytes=${SIG:-BM}
  le32 $(( 54 + stride * rows )); le32 0; le32 54
  le32 40; le32 "$w"; le32 "$h"; printf -v e '\\x01\\x00\\x%02x\\x00' "$bpp"; bytes+=$e
  le32 0; le32 $(( stride * rows )); le32 2835; le32 2835; le32 0; le32 0
  local words=("$@") y x k=0 px
  for (( y = 0; y < rows; y++ )); do
    for (( x = 0; x < w; x++ )); do
      px=${words[$(( k % ${#words[@]} ))]}; k=$((k + 1))
      bytes+="\\x${px:4:2}\\x${px:2:2}\\x${px:0:2}"
    done
    for (( x = w * 3; x < stride; x++ )); do bytes+='\x00'; done
  done
  printf "$bytes" >"$f"
  [ -z "${CUT:-}" ] || truncate -s -"$CUT" "$f"
  echo "captura: $f"
}
mkdir -p out
g=404040 r=ff2010 b=1020ff
flat8x4=(); for i in $(seq 32); do flat8x4+=($g); done
bmp a_last_pixel 8 4 24 "${flat8x4[@]:1}" $r           # one pixel off, at the very end
bmp b_first_byte 8 4 24 414040 "${flat8x4[@]:1}"       # one byte off, at the start
bmp c_flat 8 4 24 $g
bmp d_one_colour 8 4 24 $r                             # one colour whose bytes differ
bmp e_two_tones 8 4 24 $r $b                           # alternate pixels: equal two pixels apart
bmp f_same_rows 8 4 24 $r $b $g $g $g $g $g $g         # every row alike, colours along the row
bmp g_padded_flat 5 3 24 $g
bmp h_padded_one_off 5 3 24 $g $g $g $g $g $g $g $g $g $g $g $g $g $g $b
CUT=10 bmp i_cut 8 4 24 $r $b
SIG=XM bmp j_not_bmp 8 4 24 $r $b
bmp k_32_bits 8 4 32 $r $b
bmp l_upside_down 8 -4 24 $r $b
printf 'BM\x00\x00\x00\x00\x00\x00\x00\x00' >out/m_short.bmp; echo "captura: out/m_short.bmp"
bmp n_after_short 8 4 24 $r $b
bmp o_flat_after_short 64 36 24 $b
GAME
chmod +x "$game"

out=$(bash "$runner" --exe "$game" --flag --picturetest --work "$work/run" --timeout 60 --captures 15)
got=$(printf '%s\n' "$out" | sed -n 's/^FALLO: captura //p' | sort)
want=$(sort <<'WANT'
out/c_flat.bmp: de un solo color
out/d_one_colour.bmp: de un solo color
out/g_padded_flat.bmp: de un solo color
out/i_cut.bmp: cortado (140 bytes)
out/j_not_bmp.bmp: no es un BMP
out/k_32_bits.bmp: no es de 24 bits
out/l_upside_down.bmp: tamano 8x-4
out/m_short.bmp: no es de 24 bits
out/o_flat_after_short.bmp: de un solo color
WANT
)
if [ "$got" != "$want" ]; then
  echo "FALLO: el ejecutor juzga mal las capturas"
  diff <(printf '%s\n' "$want") <(printf '%s\n' "$got") | sed 's/^</  esperado:/; s/^>/  obtenido:/'
  printf '%s\n' "$out" | tail -n 30
  exit 1
fi
other=$(printf '%s\n' "$out" | grep '^FALLO: ' | grep -v '^FALLO: captura ')
if [ -n "$other" ]; then
  echo "FALLO: el ejecutor informa otros fallos:"
  printf '%s\n' "$other"
  exit 1
fi
echo "picture_checks: $(printf '%s\n' "$got" | wc -l) capturas malas de 15 nombradas con su motivo"
