#!/usr/bin/env bash
# Fills a fuzz target's corpus folder with the game's own files of its kind,
# so the fuzzer starts from real inputs. Kinds the game ships no file of
# (descriptions, save slots, shortcuts, videos...) take the hand-written
# seeds of fuzz/seeds/TARGET. Runs from any folder.
#
#   fuzz-seeds.sh TARGET FOLDER           adds the seeds to FOLDER, a corpus
#                                         kept between fuzzer runs
#   fuzz-seeds.sh TARGET FOLDER PROGRAM   makes FOLDER anew with the seeds
#                                         alone, then runs PROGRAM on it from
#                                         the folder it was started in (the
#                                         tests run each target's seeds so)
set -euo pipefail

if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  echo "usage: fuzz-seeds.sh TARGET FOLDER [PROGRAM]" >&2
  exit 2
fi
target=$1
corpus=$(realpath -m "$2")
program=${3:+$(realpath "$3")}
started_in=$PWD
cd "$(dirname "${BASH_SOURCE[0]}")/.."
if [ -n "$program" ]; then
  rm -rf "$corpus"
fi
mkdir -p "$corpus"

# The tests seed every target on every run: one cp for all the files, and
# no subshell where bash can do without. Of files with the same name, the
# last one given is the seed.
copy() {
  local file
  local -A byName=()
  for file in "$@"; do
    [ -f "$file" ] && byName[${file##*/}]=$file
  done
  if [ ${#byName[@]} -gt 0 ]; then
    cp "${byName[@]}" "$corpus/"
  fi
}

# A 32-bit little-endian number.
u32() {
  local escaped
  printf -v escaped '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $((($1 >> 8) & 255)) $((($1 >> 16) & 255)) \
    $((($1 >> 24) & 255))
  printf "$escaped"
}

# An archive of the given data files under a folder "data", its directory
# left plain (the harness scrambles it): magic, directory size, directory,
# then the files' bytes.
archive() {
  local directory offset=0 file name size
  directory=$(mktemp)
  { u32 4; printf data; u32 4294967295; u32 0; u32 $#; } > "$directory"
  for file in "$@"; do
    name=${file##*/}
    size=$(stat -c %s "$file")
    { u32 ${#name}; printf %s "$name"; u32 $offset; u32 "$size"; u32 0; } >> "$directory"
    offset=$((offset + size))
  done
  u32 $((0xAF1627C4))
  u32 "$(stat -c %s "$directory")"
  cat "$directory" "$@"
  rm -f "$directory"
}

# A model description, a zero byte, then the mesh file its first line names
# (the first one of an animated model; from the game's meshes, else beside
# the description), as one seed; zero is a file holding the zero byte.
model() {
  local description=$1 zero=$2 mesh= file=/dev/null name=${1##*/}
  IFS= read -r mesh < "$description" || true
  mesh=${mesh#*=}
  mesh=${mesh#"${mesh%%[![:space:]]*}"}
  mesh=${mesh%"${mesh##*[![:space:]]}"}
  case "$mesh" in
    anim\;*) mesh=${mesh#anim;} mesh=${mesh%%;*} mesh=${mesh#*,} ;;
  esac
  if [ -n "$mesh" ] && [ -f "data/meshes/$mesh" ]; then
    file=data/meshes/$mesh
  elif [ -n "$mesh" ] && [ -f "fuzz/seeds/mesh_model/$mesh" ]; then
    file=fuzz/seeds/mesh_model/$mesh
  fi
  cat "$description" "$zero" "$file" > "$corpus/${name%.rdf}.bin"
}

# Pictures larger than this slow every run of the decoder down more than
# their variety is worth.
small_pictures() {
  find data/textures tests/data -type f \( -name '*.tga' -o -name '*.png' -o -name '*.jpg' -o -name '*.bmp' \
    -o -name '*.dds' \) -size -100k
}

case "$target" in
  actions_read) copy actions.cfg ;;
  archive_mount)
    archive data/strings.txt data/coeff.dat data/weapons.dat > "$corpus/strings-coeff-weapons.bin"
    archive data/scripts/list.dat > "$corpus/list.bin"
    ;;
  cloud_layer | sky_file) copy data/clouds/*.txt ;;
  description_xml)
    # A description just past the size the loader refuses, so the fuzzer's
    # inputs may grow past it too.
    { printf '<vehicle>\n'; printf '%*s\n' 70000 ''; printf '</vehicle>\n'; } > "$corpus/past_the_refusal.xml"
    ;;
  difficulty_coefficients) copy data/coeff.dat ;;
  effect_file) copy data/effects/*.fx ;;
  font_files) copy data/fonts/fonts.dat data/fonts/*.fnt ;;
  game_strings) copy data/strings.txt ;;
  image_decode) copy $(small_pictures) ;;
  interface_file) copy data/interface/*.int ;;
  level_description) copy data/levels/*.txt ;;
  level_file) copy data/levels/*.lvl ;;
  mesh_model)
    # fuzz/seeds/mesh_model/big.msh is a quad and a locator whose name pads
    # it to 75 kB: the levels of detail of bytes_budget.rdf reach the bytes
    # a load may build models from with some two hundred models, each cheap.
    zero=$(mktemp)
    printf '\0' > "$zero"
    for description in data/meshes/*.rdf fuzz/seeds/mesh_model/*.rdf; do
      model "$description" "$zero"
    done
    rm -f "$zero"
    ;;
  model_description) copy data/meshes/*.rdf ;;
  music_file) copy data/music/* ;;
  particle_files) copy data/particles.dat data/spots.dat data/particlesystems.dat data/flames.dat ;;
  player_profile) copy data/player.dat ;;
  script_list) copy data/scripts/list.dat ;;
  script_source) copy data/scripts/*.lua ;;
  sound_list) copy data/sounds/sounds.dat ;;
  spline_record) copy data/spline.spl ;;
  wave_file) copy data/sounds/*.wav ;;
  weapon_table) copy data/weapons.dat ;;
esac
if [ "$target" != mesh_model ] && [ -d "fuzz/seeds/$target" ]; then
  copy "fuzz/seeds/$target"/*
fi
if [ -n "$program" ]; then
  cd "$started_in"
  exec "$program" "$corpus"
fi
