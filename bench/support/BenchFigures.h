#pragma once
// The small sums the benchmarks print their figures with.

#include <string>
#include <vector>

namespace tonaro::bench {

// The middle value (the upper of the two middles), 0 for none.
double median(std::vector<double> values);

// CPU time, user and system, in seconds: this process's so far, and that of
// the children waited for so far.
double cpu_seconds();
double children_cpu_seconds();

// The share of a core, in percent, this process used while the calling
// thread slept for the seconds.
double cpu_share_while_sleeping(double seconds);

// A stereo 44.1 kHz MP3 of two plucked strings under a tremolo, made once
// by sox and lame under the name in the work folder; its path.
std::string plucked_mp3(const std::string& name, int seconds, int kbit_per_second, int tremolo_hz,
    int tremolo_depth);

}
