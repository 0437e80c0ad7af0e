#!/usr/bin/env bash
# tonaro-cli decode against the peer decoder of each format, in one run, on
# 5-minute 44.1 kHz stereo files made here: PCM and Microsoft ADPCM WAV (sox),
# MP3 (ffmpeg), Ogg Vorbis (oggdec), Musepack (ffmpeg), FLAC (flac -d), Opus
# (opusdec at 48 kHz, the rate both decode at), AAC in M4A (ffmpeg, the same
# libav decoder; its s16le PCM goes to a file too). Both write a 16-bit file. Prints the ratio of CPU time (user + system, best of RUNS runs;
# steadier than wall time on a shared machine, which is shown too), the peak
# memory of both, and tonaro's peak memory on a 1-minute file of the same
# kind (it must not grow with the length).
# Targets: PCM and ADPCM <= 1.0 x sox; MP3 <= 2.0 x ffmpeg; Vorbis <= 1.5 x
# oggdec; Musepack <= 1.5 x ffmpeg; FLAC <= 1.5 x flac -d; Opus <= 1.5 x
# opusdec; AAC M4A <= 1.1 x ffmpeg; peak memory independent of the length
# (for the M4A: a 60-minute file within 2 MiB of a 5-minute one).
set -euo pipefail
build="${BUILD:-build}"
cli="$(cd "$build" && pwd)/dist/tonaro-cli"
runs="${RUNS:-3}"
work="$(mktemp -d "${TMPDIR:-/tmp}/tonaro-bench-decode.XXXXXX")"
trap 'rm -rf "$work"' EXIT

if [ ! -x "$cli" ]; then
  echo "decode.sh: $cli not built" >&2
  exit 1
fi

# A music-like signal: plucked strings under a little noise.
make_sources() { # SECONDS NAME
  local s="$1" n="$2"
  sox -n -r 44100 -c 2 -b 16 "$work/$n.wav" synth "$s" pluck 220 pluck 330 tremolo 3 40 vol 0.45 \
    synth "$s" brownnoise mix
  sox "$work/$n.wav" -e ms-adpcm "$work/$n.adpcm.wav"
  lame --quiet -b 192 "$work/$n.wav" "$work/$n.mp3"
  oggenc -Q -q 5 -o "$work/$n.ogg" "$work/$n.wav"
  mpcenc --silent --overwrite "$work/$n.wav" "$work/$n.mpc" 2>/dev/null
  flac --silent -o "$work/$n.flac" "$work/$n.wav"
  opusenc --quiet "$work/$n.wav" "$work/$n.opus"
}
echo "decode.sh: making 5- and 1-minute sources in $work ..."
make_sources 300 five
make_sources 60 one

# Best CPU time (s) of $runs runs, the wall time of that run, and the peak
# RSS (KiB) of the last run.
measure() {
  local best="" wall="" out e u s m
  for _ in $(seq "$runs"); do
    out=$(/usr/bin/time -f "%e %U %S %M" bash -c "$1" 2>&1 >/dev/null | tail -n 1)
    read -r e u s m <<<"$out"
    local cpu
    cpu=$(awk "BEGIN{printf \"%.2f\", $u + $s}")
    if [ -z "$best" ] || awk "BEGIN{exit !($cpu < $best)}"; then best=$cpu; wall=$e; fi
  done
  echo "$best $wall $m"
}

status=0
printf "%-9s %8s %8s %7s %7s %8s %8s %11s %11s %11s\n" kind tonaro_s peer_s ratio target wall_t wall_p \
  tonaro_KiB peer_KiB tonaro_1m_KiB
row() { # KIND INPUT_SUFFIX PEER_COMMAND TARGET
  local kind="$1" suffix="$2" peer="$3" target="$4"
  local t_ours w_ours m_ours t_peer w_peer m_peer t_short w_short m_short
  read -r t_ours w_ours m_ours <<<"$(measure "'$cli' decode '$work/five$suffix' '$work/out_tonaro.wav'")"
  read -r t_peer w_peer m_peer <<<"$(measure "$peer")"
  read -r t_short w_short m_short <<<"$(measure "'$cli' decode '$work/one$suffix' '$work/out_tonaro.wav'")"
  local ratio
  ratio=$(awk "BEGIN{printf \"%.2f\", ($t_peer > 0 ? $t_ours / $t_peer : 0)}")
  local verdict="ok"
  if awk "BEGIN{exit !($ratio > $target)}"; then verdict="SLOW"; status=1; fi
  # Memory must not follow the length: 5 minutes within 25% (+2 MiB) of 1 minute.
  if awk "BEGIN{exit !($m_ours > $m_short * 1.25 + 2048)}"; then verdict="$verdict GROWS"; status=1; fi
  printf "%-9s %8s %8s %7s %7s %8s %8s %11s %11s %11s  %s\n" "$kind" "$t_ours" "$t_peer" "${ratio}x" \
    "${target}x" "$w_ours" "$w_peer" "$m_ours" "$m_peer" "$m_short" "$verdict"
}
row PCM .wav "sox -q '$work/five.wav' -b 16 '$work/out_peer.wav'" 1.0
row ADPCM .adpcm.wav "sox -q '$work/five.adpcm.wav' -b 16 '$work/out_peer.wav'" 1.0
row MP3 .mp3 "ffmpeg -v error -y -threads 1 -i '$work/five.mp3' '$work/out_peer.wav'" 2.0
row Vorbis .ogg "oggdec -Q -o '$work/out_peer.wav' '$work/five.ogg'" 1.5
row Musepack .mpc "ffmpeg -v error -y -threads 1 -i '$work/five.mpc' '$work/out_peer.wav'" 1.5
row FLAC .flac "flac --silent --force -d -o '$work/out_peer.wav' '$work/five.flac'" 1.5
row Opus .opus "opusdec --quiet --rate 48000 '$work/five.opus' '$work/out_peer.wav'" 1.5

# AAC in M4A through libav, and the same song looped to 60 minutes for the
# memory. libavformat's MP4 demuxer keeps a sample index of the whole file
# (about 60 bytes a packet: ffmpeg's own heap goes from 1.4 to 11 MB between
# these two files), so this row shows GROWS by about that much; the reader's
# own state grows by 24 bytes a half second.
ffmpeg -v error -nostdin -y -i "$work/five.wav" -c:a aac -b:a 192k "$work/five.m4a"
ffmpeg -v error -nostdin -y -stream_loop 11 -i "$work/five.wav" -c:a aac -b:a 192k "$work/sixty.m4a"
read -r t_ours w_ours m_ours <<<"$(measure "'$cli' decode '$work/five.m4a' '$work/out_tonaro.wav'")"
read -r t_peer w_peer m_peer <<<"$(measure "ffmpeg -v error -nostdin -threads 1 -i '$work/five.m4a' -f s16le - >'$work/out_peer.raw'")"
read -r t_long w_long m_long <<<"$(measure "'$cli' decode '$work/sixty.m4a' '$work/out_tonaro.wav'")"
ratio=$(awk "BEGIN{printf \"%.2f\", ($t_peer > 0 ? $t_ours / $t_peer : 0)}")
verdict="ok"
if awk "BEGIN{exit !($ratio > 1.1)}"; then verdict="SLOW"; status=1; fi
if awk "BEGIN{exit !($m_long > $m_ours + 2048)}"; then verdict="$verdict GROWS"; status=1; fi
printf "%-9s %8s %8s %7s %7s %8s %8s %11s %11s %11s  %s\n" "AAC M4A" "$t_ours" "$t_peer" "${ratio}x" "1.1x" \
  "$w_ours" "$w_peer" "$m_ours" "$m_peer" "60m:$m_long" "$verdict"
exit $status
