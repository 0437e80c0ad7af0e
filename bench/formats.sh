#!/usr/bin/env bash
# tonaro-cli make --format ogg and --format m4r on a whole 5-minute
# 192 kbit/s stereo 44.1 kHz MP3 against ffmpeg doing the same job in two
# runs each (volumedetect for the peak, then volume + libvorbis at quality 5,
# or volume + its AAC encoder at 128 kbit/s in the ipod muxer). Commands take
# turns round by round (RUNS rounds, best time of each kept), so a busy
# machine slows them alike. Prints the wall-time ratios.
# Target: <= 0.9 x ffmpeg for each format.
set -euo pipefail
build="${BUILD:-build}"
cli="$build/dist/tonaro-cli"
work="$build/bench-work/formats"
runs="${RUNS:-3}"
mkdir -p "$work"

if [ ! -s "$work/five.mp3" ]; then
  sox -n -r 44100 -c 2 -b 16 "$work/five.wav" synth 300 pluck 220 pluck 330 tremolo 3 40 vol 0.45 \
    synth 300 brownnoise mix
  lame --quiet -b 192 "$work/five.wav" "$work/five.mp3"
  rm -f "$work/five.wav"
fi

tonaro() { # FORMAT
  echo "'$cli' make '$work/five.mp3' --start 0 --format $1 --force -o '$work/five-tonaro.$1' 2>/dev/null"
}
# The peak of any channel to three quarters of full scale (-2.5 dB), never
# lowered, as the job levels these formats.
ffmpeg_job() { # CODEC-ARGUMENTS OUT
  echo "
  gain=\$(ffmpeg -hide_banner -nostats -i '$work/five.mp3' -af volumedetect -f null - 2>&1 |
          sed -n 's/.*max_volume: \(-*[0-9.]*\) dB/\1/p')
  gain=\$(awk -v m=\"\$gain\" 'BEGIN{g=-2.5-m; if (g<0) g=0; print g}')
  ffmpeg -hide_banner -nostats -loglevel error -y -i '$work/five.mp3' -af volume=\${gain}dB $1 '$work/$2'"
}

names=(ogg ffmpeg_ogg m4r ffmpeg_m4r)
declare -A cmd=(
  [ogg]="$(tonaro ogg)"
  [ffmpeg_ogg]="$(ffmpeg_job "-c:a libvorbis -q:a 5" five-ffmpeg.ogg)"
  [m4r]="$(tonaro m4r)"
  [ffmpeg_m4r]="$(ffmpeg_job "-c:a aac -b:a 128k -f ipod" five-ffmpeg.m4r)"
)
declare -A best
for _ in $(seq "$runs"); do
  for name in "${names[@]}"; do
    wall=$(/usr/bin/time -f "%e" bash -c "${cmd[$name]}" 2>&1 >/dev/null | tail -n 1)
    if [ -z "${best[$name]:-}" ] || awk "BEGIN{exit !($wall < ${best[$name]})}"; then best[$name]=$wall; fi
  done
done

ratio() { awk "BEGIN{printf \"%.3f\", $1 / $2}"; }
status=0
for format in ogg m4r; do
  r=$(ratio "${best[$format]}" "${best[ffmpeg_$format]}")
  verdict=ok
  awk "BEGIN{exit !($r > 0.9)}" && { verdict="ABOVE TARGET"; status=1; }
  printf '%s: tonaro %ss, ffmpeg (two runs) %ss, ratio %s (target <= 0.9) %s\n' \
    "$format" "${best[$format]}" "${best[ffmpeg_$format]}" "$r" "$verdict"
done
exit $status
