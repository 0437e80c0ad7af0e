#!/usr/bin/env bash
# Fills the help pages' screenshot slots: copies the screenshots of the
# 240 x 320 Pocket PC screen, one set per language, from a screenshot run
# into the installed help (HELP_DIR/screenshots/<code>/<stage>.png).
#
#   fill-screenshots.sh SHOTS_DIR HELP_DIR
#
# SHOTS_DIR holds files named <screen>-<edition>-<language>-<stage>.png, as
# the screenshot run writes them (and the stand-in previews do). A slot
# whose picture is missing stays hidden in the page.
set -euo pipefail
shots="$1"
help="$2"
stages=(1-file 2-start 3-exact-start 6-save)
declare -A codes=([English]=en [Deutsch]=de [Русский]=ru)
copied=0
for language in "${!codes[@]}"; do
  code="${codes[$language]}"
  mkdir -p "$help/screenshots/$code"
  for stage in "${stages[@]}"; do
    source="$shots/240x320-pocketpc-$language-$stage.png"
    if [ -f "$source" ]; then
      cp "$source" "$help/screenshots/$code/$stage.png"
      copied=$((copied + 1))
    fi
  done
done
echo "help: $copied screenshots copied into $help/screenshots"
