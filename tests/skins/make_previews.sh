#!/usr/bin/env bash
# Paints every stage and dialog of the skins with stand-in content at each
# screen variant, both editions and every language, and writes an index
# page that shows them side by side.
#
#   make_previews.sh BUILD_DIR OUT_DIR
set -euo pipefail
build="$1"
out="$2"
preview="$build/bin/skin_preview"
mkdir -p "$out"
rm -f "$out"/*.png
configs=("240x320 pocketpc" "480x640 pocketpc" "320x240 pocketpc" "640x480 pocketpc" "240x240 pocketpc"
         "480x480 pocketpc" "176x220 smartphone" "240x320 smartphone")
languages=()
for file in "$build"/dist/*.lng; do
  name="$(basename "$file" .lng)"
  languages+=("$name")
done
for config in "${configs[@]}"; do
  read -r screen edition <<<"$config"
  for language in "${languages[@]}"; do
    TONARO_BUILD_DIR="$build" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
      "$preview" "$out" "$screen" "$edition" "$language"
  done
done

# One row per stage, one column per screen and language.
{
  echo '<!doctype html><meta charset="utf-8"><title>Tonaro skins: stand-in previews</title>'
  echo '<style>body{background:#222;color:#eee;font:14px sans-serif} figure{display:inline-block;margin:6px;vertical-align:top}'
  echo 'figcaption{font-size:12px;color:#aaa} img{display:block;border:1px solid #444} h2{margin:24px 6px 4px}</style>'
  echo '<h1>Stand-in previews of the skins</h1>'
  echo '<p>The forms as the skin describes them, painted with stand-in content (no program yet).</p>'
  for stage in $(ls "$out"/*.png | sed -E 's/.*-(pocketpc|smartphone)-[^-]+-//; s/\.png$//' | sort -n -u); do
    echo "<h2>$stage</h2>"
    for config in "${configs[@]}"; do
      read -r screen edition <<<"$config"
      for language in "${languages[@]}"; do
        file="$screen-$edition-$language-$stage.png"
        [ -f "$out/$file" ] || continue
        echo "<figure><img src=\"$file\" loading=\"lazy\"><figcaption>$screen $edition $language</figcaption></figure>"
      done
    done
  done
} >"$out/index.html"
echo "stand-in previews: $out/index.html"
