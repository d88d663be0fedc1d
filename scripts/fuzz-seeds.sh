#!/usr/bin/env bash
# Fills a fuzz target's corpus folder with the game's own files of its kind,
# so the fuzzer starts from real inputs: "fuzz-seeds.sh TARGET FOLDER", run
# from the repository root. Kinds the game ships no file of (descriptions,
# save slots, shortcuts, videos...) take the hand-written seeds of
# fuzz/seeds/TARGET.
set -euo pipefail

target=$1
corpus=$2
mkdir -p "$corpus"

copy() {
  local file
  for file in "$@"; do
    [ -f "$file" ] && cp "$file" "$corpus/"
  done
  return 0
}

# A 32-bit little-endian number.
u32() {
  printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $((($1 >> 8) & 255)) $((($1 >> 16) & 255)) \
    $((($1 >> 24) & 255)))"
}

# An archive of the given data files under a folder "data", its directory
# left plain (the harness scrambles it): magic, directory size, directory,
# then the files' bytes.
archive() {
  local directory offset=0 file name
  directory=$(mktemp)
  { u32 4; printf data; u32 4294967295; u32 0; u32 $#; } > "$directory"
  for file in "$@"; do
    name=$(basename "$file")
    { u32 ${#name}; printf %s "$name"; u32 $offset; u32 "$(stat -c %s "$file")"; u32 0; } >> "$directory"
    offset=$((offset + $(stat -c %s "$file")))
  done
  u32 $((0xAF1627C4))
  u32 "$(stat -c %s "$directory")"
  cat "$directory" "$@"
  rm -f "$directory"
}

# A model description, a zero byte, then the mesh file its first line names
# (the first one of an animated model).
model() {
  local description=$1 mesh
  mesh=$(head -n 1 "$description" | sed -e 's/^[^=]*=[[:space:]]*//' -e 's/[[:space:]]*$//')
  case "$mesh" in
    anim\;*) mesh=${mesh#anim;} mesh=${mesh%%;*} mesh=${mesh#*,} ;;
  esac
  cat "$description"
  printf '\0'
  if [ -n "$mesh" ] && [ -f "data/meshes/$mesh" ]; then
    cat "data/meshes/$mesh"
  fi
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
  difficulty_coefficients) copy data/coeff.dat ;;
  effect_file) copy data/effects/*.fx ;;
  font_files) copy data/fonts/fonts.dat data/fonts/*.fnt ;;
  game_strings) copy data/strings.txt ;;
  image_decode) copy $(small_pictures) ;;
  interface_file) copy data/interface/*.int ;;
  level_description) copy data/levels/*.txt ;;
  level_file) copy data/levels/*.lvl ;;
  mesh_model)
    for description in data/meshes/*.rdf fuzz/seeds/mesh_model/*.rdf; do
      model "$description" > "$corpus/$(basename "$description" .rdf).bin"
    done
    ;;
  model_description) copy data/meshes/*.rdf ;;
  particle_files) copy data/particles.dat data/spots.dat data/particlesystems.dat data/flames.dat ;;
  player_profile) copy data/player.dat ;;
  script_list) copy data/scripts/list.dat ;;
  sound_list) copy data/sounds/sounds.dat ;;
  spline_record) copy data/spline.spl ;;
  wave_file) copy data/sounds/*.wav ;;
  weapon_table) copy data/weapons.dat ;;
esac
if [ "$target" != mesh_model ] && [ -d "fuzz/seeds/$target" ]; then
  copy "fuzz/seeds/$target"/*
fi
