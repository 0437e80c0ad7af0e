#pragma once
// Running tonaro-cli as a program in the tests, and reading what it says.

#include "audio/media/DecoderCheck.h"
#include "audio/support/AudioTestSupport.h"

#include <string>
#include <vector>

namespace tonaro::test {

struct CliRun {
    int exit_code { -1 };
    std::string out;
    std::string err;
};

// Runs tonaro-cli with the arguments (each quoted; none holds a quote),
// with the environment assignments given first, capturing both streams
// through files of the work folder.
CliRun cli(const std::vector<std::string>& args, const std::string& environment = "");

// The value on the "name: value" line of the text, empty when none.
std::string field(const std::string& text, const std::string& name);

// ffprobe's value for the entry ("stream=channels"), its first line; a
// failing ffprobe fails the test.
std::string ffprobe(const std::string& path, const std::string& entry);

// A WAV file's samples as sox decodes them, at the channels and rate
// ffprobe reads from it.
Pcm decoded_wav(const std::string& path);

}
