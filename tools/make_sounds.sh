#!/usr/bin/env bash
# Builds the game's sound set: every sound id's MP3 (with a few numbered
# variants) under assets/sounds/, and the spoken phrases under
# assets/sounds/vo/. Everything is synthesised with sox from the recipes
# below and the phrases are spoken in Spanish by espeak-ng; lame encodes.
# The output is deterministic and not kept in git.
#
# Usage: tools/make_sounds.sh [output folder]   (default: <repo>/assets/sounds)
#        tools/make_sounds.sh --if-missing      (does nothing when the set exists
#                                                and was made from these recipes)
#        tools/make_sounds.sh --list-phrases    (prints the phrase files it would
#                                                speak, one stem a line, and exits)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$root/assets/sounds"
if_missing=0
list_phrases=0
for arg in "$@"; do
  case "$arg" in
    --if-missing) if_missing=1 ;;
    --list-phrases) list_phrases=1 ;;
    *) out="$arg" ;;
  esac
done

# The rows of the game's line table: "line#families#Spanish text".
voice_rows() {
  sed -n 's/^ *{"\([a-z_]*\)", \([A-Za-z| ]*\), "\(.*\)"},$/\1#\2#\3/p' "$root/src/audio/VoiceLines.h"
}
# The voices a row's families name.
row_voices() {
  case "$1" in *kVoiceNpc*) echo npc0 npc1 npc2 npc3 npc4 npc5 ;; esac
  case "$1" in *kVoiceSquad*) echo swat1 swat2 swat3 ;; esac
  case "$1" in *kVoiceRadio*) echo swat ;; esac
  case "$1" in *kVoiceAnnouncer*) echo announcer ;; esac
  case "$1" in *kVoiceDroneRadio*) echo radio ;; esac
}
if [ "$list_phrases" = 1 ]; then
  while IFS='#' read -r line families _; do
    for v in $(row_voices "$families"); do echo "${v}_$line"; done
  done < <(voice_rows)
  exit 0
fi

# The stamp holds a digest of this script and the line table: a set made from
# older recipes or an older table is made again.
stamp="$out/.complete"
digest="$(cat "${BASH_SOURCE[0]}" "$root/src/audio/VoiceLines.h" | sha1sum | cut -d' ' -f1)"
if [ "$if_missing" = 1 ] && [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$digest" ]; then exit 0; fi
# A finished set is also kept in the user's cache under its digest, so another
# checkout of the same recipes copies it instead of synthesising it again (two
# minutes on two cores). TS_SOUND_CACHE= (empty) turns the cache off.
cache="${TS_SOUND_CACHE-${XDG_CACHE_HOME:-$HOME/.cache}/tessaranth/sounds}"
if [ "$if_missing" = 1 ] && [ -n "$cache" ] && [ -f "$cache/$digest/.complete" ] &&
   [ "$(cat "$cache/$digest/.complete")" = "$digest" ]; then
  mkdir -p "$out"
  rm -rf "$out/vo"
  cp -R "$cache/$digest/." "$out/"
  echo "Sounds: copied from $cache/$digest"
  exit 0
fi
for tool in sox lame espeak-ng; do
  command -v "$tool" >/dev/null || { echo "make_sounds: $tool is missing" >&2; exit 1; }
done
rm -rf "$out/vo"
mkdir -p "$out/vo"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
rate=48000

# ---------------------------------------------------------------------------
# Building blocks. Each writes a WAV ($1) at 48 kHz mono; $2 is the variant
# number (1 = base file) so variants differ a little in pitch and length.
# ---------------------------------------------------------------------------
s() { sox -R -V1 -n -r $rate -c 1 -b 16 "$@"; }
# variant scaling: prints a factor around 1 for variant $1
vf() { case "$1" in 1) echo 1.00 ;; 2) echo 0.92 ;; 3) echo 1.08 ;; *) echo 0.96 ;; esac; }
mul() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.4f", a * b }'; }

# Gunshot: a sharp noise crack over a low body thump. args: length lowpass thump-Hz
gun() {
  local f; f=$(vf "$2"); local len=$3 lp; lp=$(mul "$4" "$f"); local th=$5
  s "$tmp/a.wav" synth "$len" whitenoise fade l 0.0005 "$len" "$len" lowpass "$lp" overdrive 8 gain -4
  s "$tmp/b.wav" synth "$len" sine "$th" fade l 0 "$len" "$len"
  sox -R -V1 -m "$tmp/a.wav" "$tmp/b.wav" "$1" compand 0.001,0.15 -60,-40,-30,-14,-10,-5,0,-3 norm -1
}
# Explosion: long low rumble with a hard start. args: length lowpass
boom() {
  local f; f=$(vf "$2")
  s "$1" synth "$3" brownnoise fade l 0.002 "$3" "$3" lowpass "$(mul "$4" "$f")" overdrive 15 reverb 30 norm -1
}
# Thud or hit: a short low noise burst. args: length lowpass
thud() {
  local f; f=$(vf "$2")
  s "$1" synth "$(mul "$3" "$f")" brownnoise fade q 0.002 "$(mul "$3" "$f")" "$(mul "$3" 0.8)" lowpass "$(mul "$4" "$f")" norm -3
}
# Wet hit: thud with a squelchy band of noise. args: length centre-Hz
squish() {
  local f; f=$(vf "$2")
  s "$1" synth "$(mul "$3" "$f")" pinknoise fade q 0.005 "$(mul "$3" "$f")" "$(mul "$3" 0.7)" bandpass "$(mul "$4" "$f")" 1.5q tremolo 30 60 norm -3
}
# Bright hit on a hard surface: click plus a decaying ring. args: length tone-Hz
ring() {
  local f; f=$(vf "$2"); local t; t=$(mul "$4" "$f")
  s "$tmp/a.wav" synth "$3" sine "$t" sine mix "$(mul "$t" 2.76)" fade l 0.001 "$3" "$3"
  s "$tmp/b.wav" synth 0.03 whitenoise fade l 0 0.03 0.03 highpass 2000
  sox -R -V1 -m "$tmp/a.wav" "$tmp/b.wav" "$1" norm -3
}
# Click: a very short tick. args: length highpass
click() {
  local f; f=$(vf "$2")
  s "$1" synth "$3" square "$(mul 1800 "$f")" fade l 0 "$3" "$3" highpass "$4" norm -6
}
# Whoosh: a swell of filtered noise. args: length centre-Hz
whoosh() {
  local f; f=$(vf "$2"); local half; half=$(mul "$3" 0.5)
  s "$1" synth "$3" pinknoise fade h "$half" "$3" "$half" bandpass "$(mul "$4" "$f")" 2q norm -4
}
# Voice-like cry: a buzzing tone through a vowel formant. args: length from-Hz to-Hz formant
cry() {
  local f; f=$(vf "$2")
  s "$1" synth "$3" sawtooth "$(mul "$4" "$f")-$(mul "$5" "$f")" fade q 0.03 "$3" "$(mul "$3" 0.4)" \
    tremolo 7 25 bandpass "$6" 1.2q overdrive 5 norm -3
}
# Growl: low rough tone. args: length Hz
growl() {
  local f; f=$(vf "$2")
  s "$tmp/a.wav" synth "$3" sawtooth "$(mul "$4" "$f")" fade q 0.05 "$3" "$(mul "$3" 0.4)" tremolo 23 70 lowpass 900
  s "$tmp/b.wav" synth "$3" brownnoise fade q 0.05 "$3" "$(mul "$3" 0.4)" lowpass 500
  sox -R -V1 -m "$tmp/a.wav" "$tmp/b.wav" "$1" overdrive 10 norm -3
}
# Tone: a clean beep or chime. args: length Hz [second Hz]
tone() {
  local f; f=$(vf "$2"); local second=${5:-0}
  if [ "$second" = 0 ]; then
    s "$1" synth "$3" sine "$(mul "$4" "$f")" fade q 0.005 "$3" "$(mul "$3" 0.5)" norm -6
  else
    s "$tmp/a.wav" synth "$(mul "$3" 0.5)" sine "$4" fade q 0.005 "$(mul "$3" 0.5)" 0.05
    s "$tmp/b.wav" synth "$(mul "$3" 0.5)" sine "$second" fade q 0.005 "$(mul "$3" 0.5)" 0.1
    sox -R -V1 "$tmp/a.wav" "$tmp/b.wav" "$1" norm -6
  fi
}
# Siren or alarm: a tone that sweeps up and down. args: length low-Hz high-Hz repeats
siren() {
  local half; half=$(mul "$3" 0.5)
  s "$tmp/a.wav" synth "$half" sine "$4-$5"
  s "$tmp/b.wav" synth "$half" sine "$5-$4"
  sox -R -V1 "$tmp/a.wav" "$tmp/b.wav" "$tmp/c.wav"
  sox -R -V1 "$tmp/c.wav" "$1" repeat "$(( $6 - 1 ))" norm -6
}
# Ambience loop: shaped noise. args: length noise lowpass highpass tremolo-Hz
amb() {
  s "$1" synth "$3" "$4" lowpass "$5" highpass "$6" tremolo "$7" 30 fade q 0.05 "$3" 0.05 norm -8
}
# Engine loop: a low buzz with its rumble. args: length Hz lowpass
engine() {
  s "$tmp/a.wav" synth "$3" sawtooth "$4" tremolo "$(mul "$4" 0.5)" 40 lowpass "$5"
  s "$tmp/b.wav" synth "$3" brownnoise lowpass "$(mul "$5" 0.5)"
  sox -R -V1 -m "$tmp/a.wav" "$tmp/b.wav" "$1" fade q 0.05 "$3" 0.05 norm -6
}
# Music loop: a short arpeggio of plucked notes (semitones from A4), twice.
music() {
  local parts=() i=0 n
  for n in "${@:3}"; do
    s "$tmp/n$i.wav" synth 0.35 pluck "%$n" fade l 0 0.35 0.3
    parts+=("$tmp/n$i.wav"); i=$((i + 1))
  done
  sox -R -V1 "${parts[@]}" "$1" repeat 1 gain -n -8
}
# Spray or hiss. args: length
hiss() { s "$1" synth "$3" whitenoise highpass 3000 fade q 0.02 "$3" 0.05 norm -8; }
# Crackle: sparse pops over a low bed. args: length
crackle() {
  s "$tmp/a.wav" synth "$3" brownnoise lowpass 300 gain -12
  s "$tmp/b.wav" synth "$3" whitenoise tremolo 17 100 tremolo 5.3 100 highpass 1500
  sox -R -V1 -m "$tmp/a.wav" "$tmp/b.wav" "$1" fade q 0.05 "$3" 0.05 norm -6
}
# Glass: bright noise burst and high partials.
glass() {
  local f; f=$(vf "$2")
  s "$tmp/a.wav" synth 0.6 whitenoise highpass 4000 fade l 0 0.6 0.59
  s "$tmp/b.wav" synth 0.6 sine "$(mul 3100 "$f")" sine mix "$(mul 4700 "$f")" fade l 0 0.6 0.59
  sox -R -V1 -m "$tmp/a.wav" "$tmp/b.wav" "$1" norm -3
}

# ---------------------------------------------------------------------------
# The recipe of every sound: name, variants, recipe and its arguments.
# ---------------------------------------------------------------------------
recipes=$(cat <<'EOF'
pistol_shot 3 gun 0.35 6000 120
shotgun_shot 2 gun 0.6 3500 80
rifle_shot 3 gun 0.45 7000 100
sniper_shot 2 gun 0.9 5000 70
launcher_shot 1 gun 0.8 1800 60
explosion 3 boom 2.2 900
flesh_hit 3 squish 0.18 600
bone_crack 2 click 0.08 800
gore_splat 3 squish 0.35 450
blood_squirt 2 squish 0.5 900
body_fall 3 thud 0.35 350
wood_hit 3 ring 0.2 420
stone_hit 3 thud 0.15 1500
metal_hit 3 ring 0.5 1200
grab 1 thud 0.12 900
pain_scream 3 cry 0.9 380 520 1100
death_groan 3 cry 1.3 220 140 700
zombie_growl 3 growl 1.4 70
grenade_pin 1 ring 0.25 2400
grenade_bounce 2 ring 0.3 900
moan_pain 3 cry 1.6 200 170 650
agony_scream 2 cry 3.0 420 600 1200
heavy_breath 2 whoosh 1.2 700
cough_blood 2 squish 0.5 500
gurgle 2 squish 1.0 300
reload_mag_out 1 click 0.06 1500
reload_mag_in 1 click 0.09 900
shotgun_shell 1 click 0.07 1200
gun_cock 1 click 0.12 700
empty_click 1 click 0.03 2500
flamethrower 1 amb 3.0 brownnoise 2500 150 9
fire_crackle 1 crackle 4.0
katana_swing 3 whoosh 0.3 2500
katana_slice 2 ring 0.4 3200
chainsaw_start 1 engine 1.2 55 2500
chainsaw_idle 1 engine 2.0 45 1800
chainsaw_cut 1 engine 2.0 95 4000
blunt_swing 2 whoosh 0.35 900
bat_hit 3 thud 0.18 1200
hammer_hit 2 ring 0.25 600
kick_hit 2 thud 0.15 700
door_bang 2 thud 0.5 500
door_creak 2 cry 1.2 90 140 900
glass_break 3 glass
hinge_break 1 ring 0.4 700
flashbang 1 boom 1.5 5000
handcuffs 1 ring 0.3 2800
ear_ringing 1 tone 3.0 3500
menu_music 1 music -21 -17 -14 -9 -12 -17 -14 -5
ui_hover 1 tone 0.05 1400
ui_click 1 click 0.04 1000
ui_start 1 tone 0.4 660 990
amb_wind 1 amb 6.0 brownnoise 900 80 0.2
amb_rain 1 amb 5.0 pinknoise 9000 900 0.1
amb_rain_roof 1 amb 5.0 pinknoise 4000 400 0.1
amb_night 1 siren 4.0 4200 4600 8
amb_day 1 amb 5.0 pinknoise 2500 500 0.15
amb_indoor 1 amb 5.0 brownnoise 300 40 0.1
thunder 2 boom 4.0 400
step_grass 3 thud 0.12 1800
step_dirt 3 thud 0.11 900
step_hard 3 thud 0.08 2600
step_wood 3 ring 0.12 260
step_wet 3 squish 0.16 700
medal 1 tone 0.8 880 1320
streak 1 tone 0.5 990 1480
challenge 1 tone 0.9 660 1320
collapse 2 boom 3.5 600
struct_creak 2 cry 1.5 60 90 600
rubble_hit 3 thud 0.3 1100
splash 2 whoosh 0.9 1800
splash_small 3 whoosh 0.35 2500
swim 2 whoosh 0.8 1200
wade 2 whoosh 0.6 800
car_engine 1 engine 2.0 38 1200
car_start 1 engine 1.2 30 900
car_horn 1 tone 0.6 420 420
car_crash 2 boom 1.5 2500
tire_screech 1 cry 1.2 1800 1500 2500
car_door 1 thud 0.25 600
car_hit_body 2 thud 0.3 500
double_barrel 1 gun 0.8 3000 70
minigun_fire 1 engine 2.0 60 6000
minigun_spin 1 engine 2.0 25 2000
crossbow_shot 1 whoosh 0.25 1500
bolt_hit 2 thud 0.12 1400
molotov_break 1 glass
crowd_loop 1 amb 5.0 pinknoise 2000 300 2
crowd_roar 1 amb 2.5 pinknoise 2500 250 4
arena_gong 1 ring 3.0 140
harpoon_fire 1 gun 0.4 2000 90
rope_reel 1 engine 1.5 80 3000
gas_leak 1 hiss 3.0
step_snow 3 thud 0.15 2200
artillery_whistle 1 cry 2.0 1600 600 1800
radio_beep 1 tone 0.15 1800
hit_marker 1 click 0.04 3000
kill_marker 1 tone 0.2 1200 1600
helicopter 1 engine 3.0 22 900
birds_flee 1 siren 1.5 2500 4200 6
music_calm 1 music -24 -17 -12 -8 -12 -17 -20 -15
music_combat 1 music -21 -21 -9 -21 -16 -21 -4 -9
dog_bark 3 cry 0.25 500 350 1200
dog_growl 2 growl 1.2 90
dog_bite 2 squish 0.2 900
dog_yelp 2 cry 0.3 900 1300 1600
zombie_scream 3 cry 1.2 300 260 900
acid_spit 1 squish 0.3 1500
acid_sizzle 1 hiss 2.0
car_alarm 1 siren 3.0 800 1600 4
railgun_fire 1 cry 0.8 3000 200 2500
tornado 1 amb 6.0 brownnoise 700 60 0.4
earthquake 1 amb 6.0 brownnoise 120 20 3
meteor_whoosh 1 whoosh 1.8 600
tank_cannon 1 gun 1.4 1500 45
flies_buzz 1 engine 3.0 190 1500
police_siren 1 siren 3.0 650 1400 3
shell_clink 3 ring 0.25 3600
sawblade_fire 1 engine 1.0 120 5000
sawblade_hit 2 ring 0.4 2400
abom_roar 2 growl 2.5 45
abom_slam 2 boom 1.2 300
blackhole 1 amb 6.0 brownnoise 150 20 0.5
blackhole_end 1 boom 2.5 250
heartbeat 1 thud 0.15 120
freeze_spray 1 hiss 1.5
ice_shatter 2 glass
bullet_whiz 3 whoosh 0.2 3000
electric_zap 2 crackle 0.5
lightning_strike 1 boom 2.5 3000
rope_creak 2 cry 0.9 120 160 800
robot_step 3 boom 0.6 250
robot_servo 1 engine 0.8 140 2500
robot_transform 1 siren 2.0 200 900 2
robot_roar 1 growl 2.5 55
robot_punch 2 boom 0.5 900
robot_rip 1 ring 1.0 500
robot_squeeze 1 cry 1.0 150 90 500
robot_laser 1 cry 1.0 2000 2200 3000
drone_loop 1 engine 3.0 160 3000
drone_cannon 2 gun 0.3 4000 110
drone_boom 2 boom 2.0 700
missile_warning 1 siren 2.0 1000 1000 4
flares 1 hiss 1.0
drone_missile 1 whoosh 1.5 1200
drone_bomb 1 whoosh 1.2 400
drone_impact 2 boom 1.5 1200
horse_neigh 2 cry 1.2 700 400 1500
horse_snort 2 whoosh 0.4 600
hoof_step 3 ring 0.1 700
cow_moo 2 cry 1.6 160 130 500
cow_pain 2 cry 1.0 250 180 600
pig_grunt 3 growl 0.4 120
pig_squeal 2 cry 0.8 900 1300 2200
sheep_baa 2 cry 0.9 380 360 1100
boar_squeal 2 cry 0.8 700 1000 1800
bear_growl 2 growl 1.5 60
bear_roar 2 growl 2.0 80
deer_cry 2 cry 0.7 1000 700 1800
sea_deep 1 amb 6.0 brownnoise 250 20 0.15
leviathan_groan 2 cry 3.0 60 40 300
leviathan_roar 1 growl 3.0 35
leviathan_breach 1 boom 3.0 900
boat_engine 1 engine 2.0 48 1400
jetski_engine 1 engine 2.0 85 2500
trawler_engine 1 engine 2.0 30 800
scooter_loop 1 engine 2.0 110 1800
hull_crash 2 boom 1.4 700
sub_cabin 1 amb 5.0 brownnoise 400 40 0.2
sub_thruster 1 engine 2.0 60 700
sonar_ping 1 tone 1.5 1100
hull_creak 2 cry 1.8 70 55 400
sub_alarm 1 siren 2.0 500 800 2
sub_ballast 1 whoosh 2.5 500
sub_hatch 1 ring 0.6 300
amb_sea 1 amb 6.0 pinknoise 1500 100 0.12
plane_engine 1 engine 2.0 70 2200
plane_starter 1 engine 1.5 20 1500
plane_fire 1 gun 0.25 5000 120
plane_cough 2 thud 0.4 400
plane_switch 1 click 0.05 1500
plane_pump 1 thud 0.2 300
plane_flaps 1 engine 1.0 100 1200
plane_wind 1 amb 5.0 pinknoise 3000 300 0.2
plane_water 1 amb 4.0 pinknoise 2000 200 0.5
plane_stall 1 siren 1.6 900 900 4
plane_splash 1 whoosh 1.5 1000
key_type 3 click 0.03 1800
text_tick 1 click 0.02 3000
typewriter 3 click 0.05 1200
stamp 1 thud 0.2 800
ai_chime 1 tone 0.7 1046 1568
casino_amb 1 amb 5.0 pinknoise 3500 500 1.5
slot_jingle 1 music -2 2 5 10 14
imp_dirt 3 thud 0.14 800
imp_concrete 3 thud 0.1 2500
imp_metal 3 ring 0.3 1500
imp_wood 3 ring 0.15 380
imp_glass 2 glass
ricochet 3 cry 0.35 3500 1500 3000
helmet_tunk 2 ring 0.3 900
garbage_press 1 engine 2.0 35 600
rpg_fire 1 gun 1.0 1500 55
rpg_reload 1 click 0.15 600
javelin_launch 1 whoosh 1.4 900
javelin_seek 1 tone 0.2 1500
javelin_lock 1 tone 1.0 1500
rocket_loop 1 amb 3.0 brownnoise 3000 200 12
goo_grab 1 squish 0.25 500
goo_release 1 squish 0.25 800
goo_press 1 squish 0.4 350
spray_hiss 1 hiss 2.0
spray_shake 2 crackle 0.35
EOF
)

# Loudness of each recipe (RMS dB over the file), so that a shot is louder
# than a step and ambience sits under the action; steps are quieter still.
target_db() {
  case "$2" in step_*|hoof_step) echo -24; return ;; esac
  case "$1" in
    gun|boom) echo -14 ;;
    cry|growl|glass) echo -17 ;;
    squish|thud) echo -19 ;;
    ring|whoosh|crackle) echo -20 ;;
    engine|tone|siren|music) echo -23 ;;
    click) echo -24 ;;
    amb|hiss) echo -25 ;;
    *) echo -20 ;;
  esac
}
# Sets a file's RMS to the target, never letting its peak go above -0.5 dB.
level() {
  local rms pk gain
  read -r rms pk < <(sox "$1" -n stats 2>&1 | awk '/RMS lev dB/ {r=$4} /Pk lev dB/ {p=$4} END {print r, p}')
  gain=$(awk -v t="$2" -v r="$rms" -v p="$pk" 'BEGIN { g = t - r; if (p + g > -0.5) g = -0.5 - p; printf "%.2f", g }')
  sox -R -V1 "$1" "$tmp/level.wav" gain "$gain"
  mv "$tmp/level.wav" "$1"
}

count=0
while read -r name variants recipe args; do
  [ -z "$name" ] && continue
  for ((v = 1; v <= variants; v++)); do
    file="$name"
    [ "$v" -gt 1 ] && file="${name}_$v"
    # shellcheck disable=SC2086
    "$recipe" "$tmp/out.wav" "$v" $args
    level "$tmp/out.wav" "$(target_db "$recipe" "$name")"
    lame --quiet -b 96 -m m --resample 48 "$tmp/out.wav" "$out/$file.mp3"
  done
  count=$((count + 1))
done <<< "$recipes"
if [ "$count" -ne 213 ]; then echo "make_sounds: $count recipes, some sounds are missing" >&2; exit 1; fi

# ---------------------------------------------------------------------------
# Spoken phrases: the game's one table of lines (src/audio/VoiceLines.h) gives
# each line, the voices that can say it and its Spanish text; every such
# (voice, line) pair is spoken (several takes of the scream come from other
# espeak-ng speeds).
# ---------------------------------------------------------------------------
speak() { # file voice-variant speed text
  espeak-ng -v "es$2" -s "$3" -w "$tmp/vo.wav" "$4"
  sox -R -V1 "$tmp/vo.wav" -r $rate -c 1 "$tmp/vo48.wav" norm -3
  lame --quiet -b 64 -m m "$tmp/vo48.wav" "$out/vo/$1.mp3"
}
npc_voice=("" "+m3" "+f2" "+m5" "+f4" "+m1")
phrases=0
while IFS='#' read -r line families text; do
  for v in $(row_voices "$families"); do
    case "$v" in
      npc*) n=${v#npc}; ev="${npc_voice[$n]}"; rate_wpm=$((150 + n * 8)) ;;
      announcer) ev="+m7"; rate_wpm=140 ;;
      radio) ev="+m4"; rate_wpm=165 ;;
      *) ev="+m2"; rate_wpm=170 ;;
    esac
    speak "${v}_$line" "$ev" "$rate_wpm" "$text"
    phrases=$((phrases + 1))
    # a second take of the scream, so the takes rotate
    if [ "$line" = scream ]; then speak "${v}_scream_2" "$ev" 120 "¡Noooooo!"; fi
  done
done < <(voice_rows)

echo "$digest" > "$stamp"
echo "Sounds: $count made and $phrases phrases in $out"
if [ -n "$cache" ] && mkdir -p "$cache" 2>/dev/null; then
  # Copied under a temporary name and renamed, so a set in the cache is whole.
  part="$(mktemp -d "$cache/.part.XXXXXX")"
  if cp -R "$out/." "$part/" && ! [ -e "$cache/$digest" ] && mv "$part" "$cache/$digest"; then :; else rm -rf "$part"; fi
fi
