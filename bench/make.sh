#!/usr/bin/env bash
# tonaro-cli make on a whole 5-minute 192 kbit/s stereo 44.1 kHz MP3 (64 kbit/s
# mono out) against ffmpeg doing the same job in two runs (volumedetect, then
# volume + libmp3lame), and against the floor: lame alone encoding the
# already-decoded mono PCM at the same settings. Beside it, in the same run:
# the job with its first pass in one part (--parts 1, the pass as it was
# before it was measured in parts side by side), a 10-second range, and the
# whole job on one core (taskset -c 0), each against its one-pass twin.
# Commands take turns round by round (RUNS rounds, best time of each kept),
# so a busy machine slows them alike. Prints wall-time ratios and tonaro's
# peak memory for a 1- and a 5-minute source.
# Targets: <= 0.85 x ffmpeg, <= 1.12 x the floor, <= 32 MiB whatever the
# length; the 10-second range and one core no slower than one pass (within
# 3 %, the noise of a shared machine).
set -euo pipefail
build="${BUILD:-build}"
cli="$build/dist/tonaro-cli"
work="$build/bench-work/make"
runs="${RUNS:-5}"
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

tonaro() { # NAME OUT [ARGS...]: the make command line
  local name=$1 out=$2; shift 2
  echo "'$cli' make '$work/$name.mp3' --bitrate 64 --force -o '$work/$out.mp3' $* 2>/dev/null"
}

ffmpeg_job="
  gain=\$(ffmpeg -hide_banner -nostats -i '$work/five.mp3' -ac 1 -af volumedetect -f null - 2>&1 |
          sed -n 's/.*max_volume: \(-*[0-9.]*\) dB/\1/p')
  gain=\$(awk -v m=\"\$gain\" 'BEGIN{g=-2.5-m; if (g<0) g=0; print g}')
  ffmpeg -hide_banner -nostats -loglevel error -y -i '$work/five.mp3' -ac 1 -af volume=\${gain}dB \
         -c:a libmp3lame -b:a 64k '$work/five-ffmpeg.mp3'"

ffmpeg -hide_banner -loglevel error -y -i "$work/five.mp3" -ac 1 -f s16le "$work/five-mono.pcm"
floor_job="lame --quiet -r -s 44.1 --bitwidth 16 --signed --little-endian -m m -b 64 -t '$work/five-mono.pcm' '$work/five-floor.mp3'"

# A 10-second job takes about 0.1 s, the resolution of the timer's tenth
# digit: it runs ten times in a row per round, and its time is per job.
repeat() { echo "for _ in 1 2 3 4 5 6 7 8 9 10; do $1; done"; }

names=(tonaro one_pass ffmpeg floor short short_one_pass core core_one_pass small)
declare -A cmd=(
  [tonaro]="$(tonaro five five-tonaro --start 0)"
  [one_pass]="$(tonaro five five-one-pass --start 0 --parts 1)"
  [ffmpeg]="$ffmpeg_job"
  [floor]="$floor_job"
  [short]="$(repeat "$(tonaro five short --start 1:00 --end 1:10)")"
  [short_one_pass]="$(repeat "$(tonaro five short-one-pass --start 1:00 --end 1:10 --parts 1)")"
  [core]="taskset -c 0 $(tonaro five core --start 0)"
  [core_one_pass]="taskset -c 0 $(tonaro five core-one-pass --start 0 --parts 1)"
  [small]="$(tonaro one one-tonaro --start 0)"
)
declare -A best rss
for _ in $(seq "$runs"); do
  for name in "${names[@]}"; do
    out=$(/usr/bin/time -f "%e %M" bash -c "${cmd[$name]}" 2>&1 >/dev/null | tail -n 1)
    wall=${out% *}
    rss[$name]=${out#* }
    if [ -z "${best[$name]:-}" ] || awk "BEGIN{exit !($wall < ${best[$name]})}"; then best[$name]=$wall; fi
  done
done
rm -f "$work/five-mono.pcm"
cmp -s "$work/five-tonaro.mp3" "$work/five-one-pass.mp3" && same="yes" || same="NO"

ratio() { awk "BEGIN{printf \"%.3f\", $1 / $2}"; }
r_ffmpeg=$(ratio "${best[tonaro]}" "${best[ffmpeg]}")
r_floor=$(ratio "${best[tonaro]}" "${best[floor]}")
r_one=$(ratio "${best[tonaro]}" "${best[one_pass]}")
r_short=$(ratio "${best[short]}" "${best[short_one_pass]}")
r_core=$(ratio "${best[core]}" "${best[core_one_pass]}")
mib=$(awk "BEGIN{printf \"%.1f\", ${rss[tonaro]} / 1024}")
mib_small=$(awk "BEGIN{printf \"%.1f\", ${rss[small]} / 1024}")
echo "make, 5 min 192k stereo -> 64k mono, $(nproc) cores (best of $runs rounds; load before: $(cut -d' ' -f1-3 /proc/loadavg)):"
echo "  tonaro-cli ${best[tonaro]}s   ffmpeg two runs ${best[ffmpeg]}s   lame floor ${best[floor]}s"
echo "  ratio to ffmpeg: $r_ffmpeg (target <= 0.85)"
echo "  ratio to floor:  $r_floor (target <= 1.12)"
echo "  first pass in parts vs one pass (${best[one_pass]}s): $r_one; same file: $same"
per_job() { awk "BEGIN{printf \"%.3f\", $1 / 10}"; }
echo "  10 s range: $(per_job "${best[short]}")s vs one pass $(per_job "${best[short_one_pass]}")s: $r_short (target <= 1.03)"
echo "  one core:   ${best[core]}s vs one pass ${best[core_one_pass]}s: $r_core (target <= 1.03)"
echo "  peak memory: ${mib} MiB for 5 min, ${mib_small} MiB for 1 min (target <= 32)"
status=0
awk "BEGIN{exit !($r_ffmpeg <= 0.85)}" || { echo "  OVER: ffmpeg ratio"; status=1; }
awk "BEGIN{exit !($r_floor <= 1.12)}" || { echo "  OVER: floor ratio"; status=1; }
awk "BEGIN{exit !($r_short <= 1.03)}" || { echo "  OVER: 10 s range"; status=1; }
awk "BEGIN{exit !($r_core <= 1.03)}" || { echo "  OVER: one core"; status=1; }
awk "BEGIN{exit !($mib <= 32 && $mib_small <= 32)}" || { echo "  OVER: memory"; status=1; }
[ "$same" = yes ] || { echo "  DIFFERENT FILES"; status=1; }
exit $status
