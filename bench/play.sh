#!/usr/bin/env bash
# CPU load of playing: tonaro-cli play on a 30-second 44.1 kHz stereo MP3
# through SDL's dummy driver (real-time pace, nothing reaches a sound card),
# against ffplay playing the same file through the same SDL driver. Prints
# each one's CPU time as a share of wall time, and their ratio.
# Target: tonaro <= 3 % of wall time.
# The latency from play to the first buffer is bench_play_latency (bench/play/).
set -euo pipefail
build="${BUILD:-build}"
cli="$build/dist/tonaro-cli"
work="$build/bench-work/play"
mkdir -p "$work"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"

if [ ! -s "$work/thirty.mp3" ]; then
  sox -n -r 44100 -c 2 -b 16 "$work/thirty.wav" synth 30 pluck 220 pluck 330 tremolo 3 40 vol 0.45 \
    synth 30 brownnoise mix
  lame --quiet -b 192 "$work/thirty.wav" "$work/thirty.mp3"
  rm -f "$work/thirty.wav"
fi

# "wall user system" seconds of a command.
measure() {
  /usr/bin/time -f "%e %U %S" bash -c "$1" 2>&1 >/dev/null | tail -n 1
}
share() { # wall user system -> percent of wall time
  awk -v e="$1" -v u="$2" -v s="$3" 'BEGIN { printf "%.2f", 100 * (u + s) / e }'
}

read -r e_t u_t s_t <<<"$(measure "'$cli' play '$work/thirty.mp3' 2>/dev/null")"
read -r e_f u_f s_f <<<"$(measure "ffplay -nodisp -autoexit -loglevel quiet '$work/thirty.mp3' </dev/null")"
p_t=$(share "$e_t" "$u_t" "$s_t")
p_f=$(share "$e_f" "$u_f" "$s_f")
echo "play 30 s MP3 ($SDL_AUDIODRIVER driver): tonaro-cli ${p_t} % CPU of ${e_t} s wall (user $u_t s, system $s_t s); target <= 3 %"
echo "                                 ffplay     ${p_f} % CPU of ${e_f} s wall (user $u_f s, system $s_f s)"
awk -v t="$u_t" -v ts="$s_t" -v f="$u_f" -v fs="$s_f" 'BEGIN { if (f + fs > 0) printf "CPU time ratio tonaro/ffplay: %.2f\n", (t + ts) / (f + fs) }'

status=0
awk -v p="$p_t" 'BEGIN { exit !(p <= 3.0) }' || status=1
exit $status
