/*
 * Tests the command-line parser and its helpers. A small wrapper turns an argument list into a
 * C-style argv, and each case then checks the chosen action, the device path it resolved, or a
 * non-empty problem text. Two more tests check the single handed-over text that names a file and
 * the fixed help and version texts.
 */
#include "app/program/CommandLine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "pelmo/system/Paths.h"

using namespace tonaro;

namespace {

// Takes the vector by value so the program name can be put first, as argv[0] is in a real start.
// The char pointers point into these strings, so they must outlive the call.
CommandLine parse(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), "tonaro");
    std::vector<char*> argv;
    for (std::string& a : arguments)
        argv.push_back(a.data());
    // The argv array ends with a null pointer as in a real start, but argc counts only the
    // strings, so for "--help" it is 2.
    argv.push_back(nullptr);
    return parse_command_line(static_cast<int>(arguments.size()), argv.data());
}

}

TEST(CommandLine, OptionsAndAFile)
{
    using Action = CommandLine::Action;
    // Relative arguments are expected to resolve against the current directory, written in device
    // form with backslashes.
    const std::u16string cwd = pelmo::device_path(std::filesystem::current_path().string());
    struct Case {
        std::vector<std::string> arguments;
        Action action;
        std::u16string file;
    } cases[] = {
        { {}, Action::Run, u"" },
        { { "--help" }, Action::Help, u"" },
        { { "-h" }, Action::Help, u"" },
        { { "--version" }, Action::Version, u"" },
        { { "/music/a song.mp3" }, Action::Run, u"\\music\\a song.mp3" },
        { { "/music/../music/./b.ogg" }, Action::Run, u"\\music\\b.ogg" },
        { { "rel/c.wav" }, Action::Run, cwd + u"\\rel\\c.wav" },
        { { "--", "-dash.mp3" }, Action::Run, cwd + u"\\-dash.mp3" },
        { { "--frobnicate" }, Action::Invalid, u"" },
        { { "a.mp3", "b.mp3" }, Action::Invalid, u"\\" },
    };
    for (const Case& c : cases) {
        // The trace names the last argument, so a failing case can be told apart, and "(none)"
        // marks the empty list.
        SCOPED_TRACE(c.arguments.empty() ? std::string("(none)") : c.arguments.back());
        CommandLine line = parse(c.arguments);
        EXPECT_EQ(line.action, c.action);
        // For Invalid cases only a problem text is required. The file column is not compared, so
        // the "\\" given for two files is never checked.
        if (c.action != Action::Invalid) {
            EXPECT_EQ(line.file, c.file);
        } else {
            EXPECT_FALSE(line.problem.empty());
        }
    }
}

TEST(CommandLine, AHandedOverTextNamesAFileOrNone)
{
    // The placeholder text counts as no file at all, the same as an empty string.
    EXPECT_EQ(file_from_command_line(u"%CommandLineEmpty%"), u"");
    EXPECT_EQ(file_from_command_line(u""), u"");
    EXPECT_EQ(file_from_command_line(u"\\m\\a.mp3"), u"\\m\\a.mp3");
    // Quotes around a name with a space are taken off.
    EXPECT_EQ(file_from_command_line(u"\"\\m\\a b.mp3\""), u"\\m\\a b.mp3");
}

TEST(CommandLine, HelpAndVersionTexts)
{
    EXPECT_NE(usage_text().find("Usage: tonaro [FILE]"), std::string::npos);
    // rfind with position 0 returning 0 means the version text starts with the program name and a
    // space.
    EXPECT_EQ(version_text().rfind("tonaro ", 0), 0u);
}
