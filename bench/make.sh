#!/usr/bin/env bash
# tonaro-cli make on a whole 5-minute 192 kbit/s stereo 44.1 kHz MP3 (64 kbit/s
# mono out) against ffmpeg doing the same job in two runs (volumedetect, then
# volume + libmp3lame), and against the floor: lame alone encoding the
# already-decoded mono PCM at the same settings. Prints wall-time ratios and
# tonaro's peak memory for a 1- and a 5-minute source.
# Targets: <= 0.95 x ffmpeg, <= 1.35 x the floor, <= 32 MiB whatever the length.
set -euo pipefail
build="${BUILD:-build}"
cli="$build/dist/tonaro-cli"
work="$build/bench-work/make"
runs="${RUNS:-3}"
mkdir -p "$work"

make_source() { # SECONDS NAME
  if [ ! -s "$work/$2.mp3" ]; then
    sox -n -r 44100 -c 2 -b 16 "$work/$2.wav" synth "$1" pluck 220 pluck 330 tremolo 3 40 vol 0.45 \
      synth "$1" brownnoise mix
    lame --quiet -b 192 "$work/$2.wav" "$work/$2.mp3"
    rm -f "$work/$2.wav"
  fi
}
make_source 300 five
make_source 60 one

# Best wall time (s) of $runs runs of a command; peak RSS (KiB) of the last.
measure() {
  local best="" out
  for _ in $(seq "$runs"); do
    out=$(/usr/bin/time -f "%e %M" bash -c "$1" 2>&1 >/dev/null | tail -n 1)
    wall=${out% *}; rss=${out#* }
    if [ -z "$best" ] || awk "BEGIN{exit !($wall < $best)}"; then best=$wall; fi
  done
  echo "$best $rss"
}

tonaro_cmd() { echo "'$cli' make '$work/$1.mp3' --start 0 --bitrate 64 --force -o '$work/$1-tonaro.mp3' 2>/dev/null"; }

ffmpeg_job="
  gain=\$(ffmpeg -hide_banner -nostats -i '$work/five.mp3' -ac 1 -af volumedetect -f null - 2>&1 |
          sed -n 's/.*max_volume: \(-*[0-9.]*\) dB/\1/p')
  gain=\$(awk -v m=\"\$gain\" 'BEGIN{g=-2.5-m; if (g<0) g=0; print g}')
  ffmpeg -hide_banner -nostats -loglevel error -y -i '$work/five.mp3' -ac 1 -af volume=\${gain}dB \
         -c:a libmp3lame -b:a 64k '$work/five-ffmpeg.mp3'"

ffmpeg -hide_banner -loglevel error -y -i "$work/five.mp3" -ac 1 -f s16le "$work/five-mono.pcm"
floor_job="lame --quiet -r -s 44.1 --bitwidth 16 --signed --little-endian -m m -b 64 -t '$work/five-mono.pcm' '$work/five-floor.mp3'"

read -r t_tonaro m_tonaro <<<"$(measure "$(tonaro_cmd five)")"
read -r t_ffmpeg _ <<<"$(measure "$ffmpeg_job")"
read -r t_floor _ <<<"$(measure "$floor_job")"
read -r _ m_short <<<"$(measure "$(tonaro_cmd one)")"
rm -f "$work/five-mono.pcm"

r_ffmpeg=$(awk "BEGIN{printf \"%.2f\", $t_tonaro / $t_ffmpeg}")
r_floor=$(awk "BEGIN{printf \"%.2f\", $t_tonaro / $t_floor}")
mib=$(awk "BEGIN{printf \"%.1f\", $m_tonaro / 1024}")
mib_short=$(awk "BEGIN{printf \"%.1f\", $m_short / 1024}")
echo "make, 5 min 192k stereo -> 64k mono (best of $runs):"
echo "  tonaro-cli ${t_tonaro}s   ffmpeg two runs ${t_ffmpeg}s   lame floor ${t_floor}s"
echo "  ratio to ffmpeg: $r_ffmpeg (target <= 0.95)"
echo "  ratio to floor:  $r_floor (target <= 1.35)"
echo "  peak memory: ${mib} MiB for 5 min, ${mib_short} MiB for 1 min (target <= 32)"
status=0
awk "BEGIN{exit !($r_ffmpeg <= 0.95)}" || { echo "  OVER: ffmpeg ratio"; status=1; }
awk "BEGIN{exit !($r_floor <= 1.35)}" || { echo "  OVER: floor ratio"; status=1; }
awk "BEGIN{exit !($mib <= 32)}" || { echo "  OVER: memory"; status=1; }
exit $status
