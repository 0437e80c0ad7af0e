/*
 * Turns argv into a CommandLine and hands the opened file to a running copy. Help and version end
 * parsing at once. An unknown option or a second file makes the result Invalid. The one file
 * becomes an absolute, normalized device path. command_line_text and file_from_command_line are
 * the two ends of the hand-over: the first gives the path as text, and the second takes it back,
 * turning the framework's empty-line marker into no file and taking off one pair of quotes.
 */
#include "app/program/CommandLine.h"

#include "pelmo/system/Paths.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#ifndef TONARO_VERSION
#define TONARO_VERSION "1.0"
#endif

namespace tonaro {

namespace {

// The running copy has its own working folder: a relative path is made
// absolute here, where it was given.
std::u16string absolute_device_path(const char* argument)
{
    // When absolute() fails, the argument is kept as typed, possibly relative, and is only
    // normalized.
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(argument, error);
    if (error)
        path = argument;
    // lexically_normal folds "." and "dir/.." in the text alone, without looking at the disk.
    return pelmo::device_path(path.lexically_normal().string());
}

}

CommandLine parse_command_line(int argc, char** argv)
{
    CommandLine result;
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        // After "--", every argument is a file name, even "--help" or "-x".
        if (!options_ended && std::strcmp(argument, "--") == 0) {
            options_ended = true;
        } else if (!options_ended
            && (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0)) {
            result.action = CommandLine::Action::Help;
            return result;
        } else if (!options_ended && std::strcmp(argument, "--version") == 0) {
            result.action = CommandLine::Action::Version;
            return result;
        } else if (!options_ended && argument[0] == '-' && argument[1] != 0) {
            result.action = CommandLine::Action::Invalid;
            result.problem = std::string("unknown option ") + argument;
            return result;
        } else if (!result.file.empty()) {
            result.action = CommandLine::Action::Invalid;
            result.problem = "only one file can be opened";
            return result;
        } else if (argument[0] != 0) {
            result.file = absolute_device_path(argument);
        }
    }
    return result;
}

std::u16string command_line_text(const CommandLine& command_line) { return command_line.file; }

std::u16string file_from_command_line(std::u16string_view text)
{
    if (text == u"%CommandLineEmpty%")
        return {};
    // For example, "\"/home/u/a b.mp3\"" becomes /home/u/a b.mp3. A lone quote (size 1) or a quote
    // at one end only is left as it is.
    if (text.size() >= 2 && text.front() == u'"' && text.back() == u'"')
        text = text.substr(1, text.size() - 2);
    return std::u16string(text);
}

std::string usage_text()
{
    return "Usage: tonaro [FILE]\n"
           "Makes ring tones out of audio files: browse, listen, mark the start and the\n"
           "end by ear, and save a levelled mono MP3 ring tone.\n"
           "\n"
           "  FILE       open this audio file at once (WAV, MP3, Ogg Vorbis, Musepack, FLAC,\n"
           "             Opus, AAC/M4A, ALAC, AIFF, WMA, AC-3, or an MP4, MOV, MKV or WebM\n"
           "             video's sound);\n"
           "             when Tonaro already runs, it opens the file there\n"
           "  -h, --help show this text and end\n"
           "  --version  show the version and end\n"
           "\n"
           "Environment: TONARO_SCREEN (480x640 or auto; at least 176x220), TONARO_EDITION\n"
           "(pocketpc|smartphone), TONARO_ZOOM (1..8). The engine from the shell: tonaro-cli.\n";
}

// The literals are joined at compile time, so TONARO_VERSION must be a string literal.
std::string version_text() { return "tonaro " TONARO_VERSION "\n"; }

}
