// Tonaro as a Debian citizen: what `make install` lays out (and `make
// uninstall` takes away), the desktop entry, AppStream data and icons, the
// manual pages against each program's --help, the completion of
// tonaro-cli, and the Debian package installed in a scratch root.

#include "Command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tonaro::testing::CommandOptions;
using tonaro::testing::CommandResult;
using tonaro::testing::find_program;
using tonaro::testing::run_command;

const std::string source_dir = TONARO_SOURCE_DIR_AT_BUILD;
const std::string build_dir = TONARO_BUILD_DIR_AT_BUILD;
const std::string app_id = TONARO_APP_ID;

// Expands to a bare if statement whose body is GTEST_SKIP, which returns from the enclosing
// function, so it must stand as a statement of its own. Every check written above it still runs
// when the tool is absent, which is why the tests put their tool-free checks first.
#define SKIP_WITHOUT(tool)                                                                                   \
    if (find_program((tool)).empty())                                                                        \
    GTEST_SKIP() << (tool) << " is not installed (scripts/install-deps installs it)"

// Binary mode keeps CRLF line ends and UTF-16 bytes as they are, so files compare byte for byte. A
// file that cannot be opened reads as an empty string instead of throwing, so a missing file fails
// on its content.
std::string read_text(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Appended to failing expectations so the message carries the exit code and both captured streams.
std::string describe(const CommandResult& result)
{
    return "exit " + std::to_string(result.status) + "\nstdout:\n" + result.out + "\nstderr:\n" + result.err;
}

// A fresh folder for one test under the test program's work folder.
fs::path fresh_folder(const std::string& name)
{
    // TONARO_TEST_WORK picks the parent folder. Removing the named folder first keeps files of an
    // earlier run from passing as freshly installed or freshly removed.
    const char* work = std::getenv("TONARO_TEST_WORK");
    fs::path folder = fs::path(work ? work : "/tmp/tonaro-packaging-tests") / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// `make install PREFIX=/usr DESTDIR=root`, as the Makefile runs it.
fs::path install_into(const fs::path& root)
{
    // DESTDIR goes in the environment rather than the arguments: cmake --install puts it before
    // every destination, so with --prefix /usr the files land under root/usr while the prefix
    // recorded for the program stays /usr.
    CommandOptions options;
    options.environment["DESTDIR"] = root.string();
    CommandResult installed
        = run_command({ CMAKE_COMMAND_PATH, "--install", build_dir, "--prefix", "/usr" }, options);
    // EXPECT rather than ASSERT, because ASSERT can only return from a void function and this one
    // returns a path; a failed install then also shows as missing files in the later checks.
    EXPECT_EQ(installed.status, 0) << describe(installed);
    return root / "usr";
}

// Lists files and links but no folders, as paths relative to folder, sorted so that two listings
// compare regardless of directory order. A folder that does not exist gives an empty list instead
// of an iterator error.
std::vector<std::string> files_under(const fs::path& folder)
{
    std::vector<std::string> files;
    if (!fs::exists(folder))
        return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (!entry.is_directory())
            files.push_back(fs::relative(entry.path(), folder).string());
    std::sort(files.begin(), files.end());
    return files;
}

// Width and height from a PNG's header, {0, 0} when it is none.
std::pair<uint32_t, uint32_t> png_size(const fs::path& path)
{
    // Twenty-four bytes cover the eight-byte PNG signature, the length and type of the first
    // chunk, and the width and height that follow. Anything shorter, or a first chunk other than
    // IHDR, gives {0, 0}, which matches no real size.
    std::string bytes = read_text(path);
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0
        || bytes.compare(12, 4, "IHDR") != 0)
        return { 0, 0 };
    // PNG numbers are big-endian. Each char is cast to uint8_t first so a byte above 127 does not
    // sign-extend into the upper bits; bytes 00 00 01 00 give 256.
    auto be32 = [&](size_t at) {
        return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16
            | uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
    };
    return { be32(16), be32(20) };
}

// The value of a key of the desktop entry's main group.
std::string desktop_key(const std::string& entry, const std::string& key)
{
    std::smatch match;
    // The key must start the entry or follow a newline, so looking up Exec does not match a
    // TryExec line. The key goes into the pattern unescaped, and the keys used here hold only
    // letters and hyphens, which match themselves. The first match wins, and an absent key gives
    // an empty string.
    std::regex line("(^|\n)" + key + "=([^\n]*)");
    return std::regex_search(entry, match, line) ? match[2].str() : std::string();
}

// One installation into a fresh root, made once before the suite's first test and shared by every
// test of the suite; the tests only read it.
class Installed : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_root = fresh_folder("installed");
        s_usr = install_into(s_root);
    }
    static fs::path s_root;
    static fs::path s_usr;
};
fs::path Installed::s_root;
fs::path Installed::s_usr;

// tonaro joins the list only when the build defines TONARO_HAS_PROGRAM; the other two programs are
// always expected.
TEST_F(Installed, ProgramsInBinAndTheProgramFolderInShare)
{
    std::vector<std::string> programs = { "tonaro-cli", "skinc" };
#ifdef TONARO_HAS_PROGRAM
    programs.push_back("tonaro");
#endif
    for (const std::string& program : programs) {
        fs::path path = s_usr / "bin" / program;
        ASSERT_TRUE(fs::is_regular_file(path)) << path;
        // The others-execute bit must be set, so any user can run the installed program, not just
        // its owner.
        EXPECT_NE(fs::status(path).permissions() & fs::perms::others_exec, fs::perms::none) << path;
        EXPECT_FALSE(fs::exists(s_usr / "share/tonaro" / program)) << program << " belongs in bin/ only";
    }
    const fs::path folder = s_usr / "share/tonaro";
    for (const char* file : { "English.lng", "Deutsch.lng", "skins/default/default.skin",
             "skins/settings/dialogs.skin", "help/en.html" })
        EXPECT_TRUE(fs::is_regular_file(folder / file)) << file;
    // The language files land byte for byte.
    for (const auto& entry : fs::directory_iterator(source_dir + "/lang")) {
        if (entry.path().extension() != ".lng")
            continue;
        EXPECT_EQ(read_text(folder / entry.path().filename()), read_text(entry.path())) << entry.path();
    }
    // Nothing a run leaves in the build's program folder is installed.
    EXPECT_FALSE(fs::exists(folder / "Settings.ini"));
    // Any installed file outside skins/, help/ or screenshots/ that is not a .lng file fails, for
    // example a Settings.ini or a log left by a run of the build.
    for (const std::string& file : files_under(folder))
        EXPECT_TRUE(file.rfind("skins/", 0) == 0 || file.rfind("help/", 0) == 0
            || file.rfind("screenshots/", 0) == 0 || fs::path(file).extension() == ".lng")
            << "unexpected " << file;
}

TEST_F(Installed, DesktopEntryValidatesAndOpensTheAudioTypes)
{
    const fs::path desktop = s_usr / "share/applications" / (app_id + ".desktop");
    ASSERT_TRUE(fs::is_regular_file(desktop));
    const std::string entry = read_text(desktop);
    // Exec and MimeType are checked by reading the text, and desktop-file-validate only after
    // them, so they still run where the validator is missing.
    EXPECT_EQ(desktop_key(entry, "Exec"), "tonaro %f")
        << "a file opened with Tonaro reaches it as its argument";
    EXPECT_EQ(desktop_key(entry, "Icon"), app_id);
    EXPECT_EQ(desktop_key(entry, "X-Purism-FormFactor"), "Workstation;Mobile;")
        << "phone shells list it among their programs";
    const std::string types = desktop_key(entry, "MimeType");
    // The semicolon after each type means a listed type that only begins with the same letters
    // does not count as a match.
    for (const char* type : { "audio/x-wav", "audio/mpeg", "audio/x-vorbis+ogg", "audio/x-musepack",
             "audio/flac", "audio/x-opus+ogg", "audio/mp4", "audio/aac", "audio/x-aiff", "audio/x-ms-wma",
             "audio/ac3", "video/mp4", "video/quicktime", "video/x-matroska", "video/webm" })
        EXPECT_NE(types.find(std::string(type) + ";"), std::string::npos)
            << type << " missing from " << types;
    SKIP_WITHOUT("desktop-file-validate");
    CommandResult valid = run_command({ "desktop-file-validate", desktop.string() });
    EXPECT_EQ(valid.status, 0) << describe(valid);
    // Validation may exit 0 and still print hints; the combined output has to be empty as well.
    EXPECT_EQ(valid.out + valid.err, "") << "no hints either";
}

TEST_F(Installed, AppStreamDataValidatesAndNamesTheDesktopEntry)
{
    const fs::path metainfo = s_usr / "share/metainfo" / (app_id + ".metainfo.xml");
    ASSERT_TRUE(fs::is_regular_file(metainfo));
    const std::string xml = read_text(metainfo);
    EXPECT_NE(xml.find("<id>" + app_id + "</id>"), std::string::npos);
    EXPECT_NE(xml.find("<launchable type=\"desktop-id\">" + app_id + ".desktop</launchable>"),
        std::string::npos);
    // PROJECT_VERSION is a string literal joined to the pattern at compile time, so the metainfo
    // must name the release being built.
    EXPECT_NE(xml.find("<release version=\"" PROJECT_VERSION "\""), std::string::npos)
        << "the release is this one";
    EXPECT_NE(xml.find("<display_length compare=\"ge\">360</display_length>"), std::string::npos);
    for (const char* control : { "touch", "keyboard", "pointing" })
        EXPECT_NE(xml.find(std::string("<control>") + control + "</control>"), std::string::npos) << control;
    // Every screenshot is a picture installed with the program, at the
    // size the data says, under the configured web address.
    const std::regex image("<image type=\"source\" width=\"(\\d+)\" height=\"(\\d+)\">([^<]+)</image>");
    int images = 0;
    // For each image element, group 3 is the web address, and groups 1 and 2 are the stated width
    // and height. The picture is looked up in the installed screenshots folder by the last
    // component of the address, and its PNG header must carry exactly that size.
    for (std::sregex_iterator it(xml.begin(), xml.end(), image), end; it != end; ++it, ++images) {
        const std::string url = (*it)[3].str();
        EXPECT_EQ(url.rfind("https://", 0), 0u) << url;
        const fs::path installed = s_usr / "share/tonaro/screenshots" / fs::path(url).filename();
        ASSERT_TRUE(fs::is_regular_file(installed)) << installed;
        EXPECT_EQ(png_size(installed),
            std::make_pair(uint32_t(std::stoul((*it)[1].str())), uint32_t(std::stoul((*it)[2].str()))))
            << installed;
    }
    // Three images, counted in the loop, and three screenshot elements whose first child is a
    // caption: one caption for each picture.
    EXPECT_EQ(images, 3);
    const std::regex caption("<screenshot[^>]*>\\s*<caption>[^<]+</caption>");
    EXPECT_EQ(std::distance(std::sregex_iterator(xml.begin(), xml.end(), caption), std::sregex_iterator()), 3)
        << "each screenshot says what it shows";
    // Run with --no-net, so the validation does not depend on network access at test time.
    SKIP_WITHOUT("appstreamcli");
    CommandResult valid
        = run_command({ "appstreamcli", "validate", "--pedantic", "--no-net", metainfo.string() });
    EXPECT_EQ(valid.status, 0) << describe(valid);
}

TEST_F(Installed, IconInEveryHicolorSize)
{
    // TONARO_ICON_SIZES is a list of whitespace-separated numbers. Reading stops at the first
    // token that is not a number, and count holds how many were read.
    std::istringstream sizes(TONARO_ICON_SIZES);
    int count = 0;
    for (int size; sizes >> size; ++count) {
        const std::string dimension = std::to_string(size) + "x" + std::to_string(size);
        const fs::path icon = s_usr / "share/icons/hicolor" / dimension / "apps" / (app_id + ".png");
        ASSERT_TRUE(fs::is_regular_file(icon)) << icon;
        EXPECT_EQ(png_size(icon), std::make_pair(uint32_t(size), uint32_t(size))) << icon;
    }
    // A list from the build that parses to fewer than six sizes fails here, even when every listed
    // icon is present.
    EXPECT_GE(count, 6) << "16 to 256 pixels at least";
}

TEST_F(Installed, ManualPagesAndCompletionInTheirPlaces)
{
    for (const char* page : { "tonaro.1", "tonaro-cli.1", "skinc.1" })
        EXPECT_TRUE(fs::is_regular_file(s_usr / "share/man/man1" / page)) << page;
    EXPECT_TRUE(fs::is_regular_file(s_usr / "share/bash-completion/completions/tonaro-cli"));
}

// scripts/uninstall must remove the whole installation, yet leave alone a file of another program
// in a shared folder.
TEST(Uninstall, TakesAwayEverythingInstalledAndNothingElse)
{
    const fs::path root = fresh_folder("uninstall");
    // Something of another program in a shared folder stays.
    fs::create_directories(root / "usr/share/applications");
    // The other program's file exists before the install, just as it would on a real system.
    std::ofstream(root / "usr/share/applications/other.desktop") << "[Desktop Entry]\n";
    const fs::path usr = install_into(root);
    // More than 20 installed files, so the final comparison shows that removal happened rather
    // than passing on an empty tree.
    ASSERT_GT(files_under(usr).size(), 20u);

    // The arguments are the build folder, the prefix and the DESTDIR root.
    CommandResult removed
        = run_command({ source_dir + "/scripts/uninstall", build_dir, "/usr", root.string() });
    ASSERT_EQ(removed.status, 0) << describe(removed);
    EXPECT_EQ(files_under(usr), std::vector<std::string> { "share/applications/other.desktop" });
    EXPECT_FALSE(fs::exists(usr / "share/tonaro")) << "the program folder is gone with its subfolders";
}

// The manual pages, rendered as `man` shows them.
struct Page {
    const char* page; // file in packaging/man
    const char* program; // its program in the build
};

// GoogleTest calls this to print a parameter, so failures name the page instead of dumping the
// struct's bytes.
void PrintTo(const Page& page, std::ostream* out) { *out << page.page; }

// The tonaro page is checked only when the program is built, since its help has to be run.
const Page pages[] = {
#ifdef TONARO_HAS_PROGRAM
    { "tonaro.1", "dist/tonaro" },
#endif
    { "tonaro-cli.1", "dist/tonaro-cli" },
    { "skinc.1", "bin/skinc" },
};

std::string page_path(const Page& page) { return source_dir + "/packaging/man/" + page.page; }

CommandResult render(const std::string& page)
{
    CommandOptions options;
    // C.UTF-8 makes man write any typographic dash as UTF-8, which the dash check searches for. A
    // width of 250 keeps each synopsis form on one line, since section() reads line by line. cat
    // as pager keeps man from waiting on a terminal.
    options.environment = { { "LC_ALL", "C.UTF-8" }, { "MANWIDTH", "250" }, { "MANPAGER", "cat" } };
    // --warnings makes groff report problems on standard error, which RendersWithoutWarnings
    // requires to be empty; -l reads the given file instead of searching the manual path.
    return run_command({ "man", "--warnings", "-l", page }, options);
}

// Options as they appear in running text: a dash or two and a letter,
// after a blank, a bracket, a comma or a bar.
std::set<std::string> options_in(const std::string& text)
{
    std::set<std::string> found;
    // Group 1 is the option itself; the character before it is matched but not captured. "[-o
    // FILE]" and "a, --force" yield -o and --force; a hyphen inside a word like ring-tone follows
    // a letter, so it does not match.
    static const std::regex option(R"((?:^|[\s\[(,|])(--?[a-zA-Z][a-zA-Z0-9-]*))");
    for (std::sregex_iterator i(text.begin(), text.end(), option), end; i != end; ++i)
        found.insert((*i)[1].str());
    return found;
}

// Every run of whitespace becomes one space, and leading whitespace is dropped. "  a \n  b"
// becomes "a b", so help text wrapped over several lines can match a synopsis form written on one
// line.
std::string squeeze(const std::string& text)
{
    std::string result;
    for (char c : text) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!result.empty() && result.back() != ' ')
                result += ' ';
        } else {
            result += c;
        }
    }
    return result;
}

// The lines of one section of a rendered page.
std::vector<std::string> section(const std::string& rendered, const std::string& name)
{
    std::vector<std::string> lines;
    std::istringstream in(rendered);
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        // A line starting with anything but a blank is a heading, so every such line, man's header
        // and footer included, ends the section before it. Only the heading equal to name starts
        // collecting lines.
        if (!line.empty() && line[0] != ' ') {
            inside = line == name;
            continue;
        }
        // Lines that are blank or only spaces are skipped; the others are kept without their
        // indent.
        if (inside && line.find_first_not_of(' ') != std::string::npos)
            lines.push_back(line.substr(line.find_first_not_of(' ')));
    }
    return lines;
}

class ManualPage : public ::testing::TestWithParam<Page> { };

TEST_P(ManualPage, RendersWithoutWarnings)
{
    SKIP_WITHOUT("man");
    CommandResult shown = render(page_path(GetParam()));
    ASSERT_EQ(shown.status, 0) << describe(shown);
    EXPECT_EQ(shown.err, "") << "groff or man warned";
    // More than 1000 bytes of output, so a page that renders almost empty without warnings still
    // fails.
    EXPECT_GT(shown.out.size(), 1000u);
    // Options must be typed as shown: "\-" in the source, never a hyphen or a minus sign.
    for (const char* dash : { "\u2010", "\u2011", "\u2212" })
        EXPECT_EQ(shown.out.find(dash), std::string::npos) << "a typographic dash in " << GetParam().page;
    // Each of these headings must be followed by at least one line that is not blank.
    for (const char* heading : { "NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS", "SEE ALSO" })
        EXPECT_FALSE(section(shown.out, heading).empty()) << heading << " in " << GetParam().page;
}

TEST_P(ManualPage, HelpMatchesThePage)
{
    SKIP_WITHOUT("man");
    // The program is taken from the build, not from an installation; name is its file name, which
    // each synopsis line must begin with.
    const std::string program = build_dir + "/" + GetParam().program;
    const std::string name = fs::path(program).filename();
    // --help must succeed without writing anything to standard error before its text is compared.
    CommandResult help = run_command({ program, "--help" });
    ASSERT_EQ(help.status, 0) << describe(help);
    ASSERT_EQ(help.err, "");
    CommandResult shown = render(page_path(GetParam()));
    ASSERT_EQ(shown.status, 0) << describe(shown);

    // The same options, both ways.
    EXPECT_EQ(options_in(help.out), options_in(shown.out));

    // Every form of the synopsis is in the help, less the program's name,
    // and every command the help lists is in the synopsis.
    const std::string help_text = squeeze(help.out);
    std::set<std::string> synopsis_commands;
    // A synopsis form, with the program name removed and squeezed, must occur somewhere in the
    // squeezed help. Forms whose first word is lowercase are commands: from a hypothetical form
    // "info FILE", info is recorded. Forms that are only --help or --version are not looked for.
    for (const std::string& line : section(shown.out, "SYNOPSIS")) {
        ASSERT_EQ(line.rfind(name + " ", 0), 0u) << line;
        const std::string rest = squeeze(line.substr(name.size() + 1));
        if (rest == "--help" || rest == "--version")
            continue;
        EXPECT_NE(help_text.find(rest), std::string::npos)
            << "\"" << rest << "\" is not in " << name << " --help";
        if (std::islower(static_cast<unsigned char>(rest[0])))
            synopsis_commands.insert(rest.substr(0, rest.find(' ')));
    }
    std::set<std::string> help_commands;
    // A command line of the help starts with exactly two blanks, then a lowercase word and a
    // space.
    static const std::regex command_line(R"((^|\n)  ([a-z]+) )");
    for (std::sregex_iterator i(help.out.begin(), help.out.end(), command_line), end; i != end; ++i)
        help_commands.insert((*i)[2].str());
    // The two sets must be equal, so a command that only the help lists, or only the synopsis,
    // fails.
    EXPECT_EQ(help_commands, synopsis_commands);

    // The environment the help names is described on the page.
    static const std::regex variable(R"(\bTONARO_[A-Z_]+\b)");
    // The ENVIRONMENT section joined and squeezed into one string. A page without that section
    // yields an empty string, so then any TONARO_ variable the help names fails.
    const std::string environment = squeeze([&] {
        std::string text;
        for (const std::string& line : section(shown.out, "ENVIRONMENT"))
            text += line + "\n";
        return text;
    }());
    for (std::sregex_iterator i(help.out.begin(), help.out.end(), variable), end; i != end; ++i)
        EXPECT_NE(environment.find(i->str()), std::string::npos) << i->str() << " is not in ENVIRONMENT";
}

INSTANTIATE_TEST_SUITE_P(Pages, ManualPage, ::testing::ValuesIn(pages),
    [](const ::testing::TestParamInfo<Page>& info) {
        // The stem drops the ".1", and hyphens become underscores because test names must be
        // letters, digits and underscores: tonaro-cli.1 becomes tonaro_cli.
        std::string name = fs::path(info.param.page).stem();
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

// Runs the completion of tonaro-cli for the words typed so far (the last
// one is being completed) and returns what it offers, sorted.
std::vector<std::string> complete(const std::vector<std::string>& words, const fs::path& folder = {})
{
    // bash gets "complete" as $0 and the completion file as $1; after sourcing it, shift leaves
    // "tonaro-cli" and the typed words. COMP_CWORD is the last index: for make, song.mp3, "" the
    // array holds four words and the index is 3. The reply prints one entry per line.
    std::string script = "source \"$1\"; shift; COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); "
                         "COMP_LINE=\"$*\"; _tonaro_cli; printf '%s\\n' \"${COMPREPLY[@]}\"";
    std::vector<std::string> arguments = { "bash", "--norc", "-c", script, "complete",
        source_dir + "/packaging/completion/tonaro-cli", "tonaro-cli" };
    arguments.insert(arguments.end(), words.begin(), words.end());
    CommandOptions options;
    // The working folder decides which file names the completion can offer; an empty folder keeps
    // the current one.
    options.folder = folder.string();
    CommandResult result = run_command(arguments, options);
    EXPECT_EQ(result.status, 0) << describe(result);
    std::vector<std::string> offered;
    std::istringstream in(result.out);
    // With an empty reply, printf still prints its format once, giving a single blank line;
    // dropping empty lines turns that into an empty list.
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            offered.push_back(line);
    // Sorting makes the comparison independent of the order in which the completion produced its
    // words.
    std::sort(offered.begin(), offered.end());
    return offered;
}

using Words = std::vector<std::string>;

TEST(Completion, CommandsAndOptionsAreThoseOfTheHelp)
{
    SKIP_WITHOUT("bash");
    CommandResult help = run_command({ build_dir + "/dist/tonaro-cli", "--help" });
    ASSERT_EQ(help.status, 0);
    // Each command line of the help: the command and the options it takes.
    static const std::regex command_line(R"(\n  ([a-z]+) ([^\n]*))");
    Words commands;
    for (std::sregex_iterator i(help.out.begin(), help.out.end(), command_line), end; i != end; ++i) {
        const std::string command = (*i)[1].str();
        commands.push_back(command);
        std::set<std::string> options = options_in((*i)[2].str());
        Words expected(options.begin(), options.end());
        // With one word between the command and the dash, the completion must offer exactly the
        // options on that command's help line, no more and no fewer.
        EXPECT_EQ(complete({ command, "x", "-" }), expected) << command;
    }
    commands.insert(commands.end(), { "--help", "--version" });
    std::sort(commands.begin(), commands.end());
    // An empty first word must offer every command of the help plus --help and --version.
    EXPECT_EQ(complete({ "" }), commands);
}

TEST(Completion, WordsInPlace)
{
    SKIP_WITHOUT("bash");
    const fs::path folder = fresh_folder("completion");
    // Each file holds one byte. The cases expect audio files and folders where a file is asked
    // for, with extensions matched regardless of case (Loud.WAV), and never notes.txt.
    for (const char* file : { "song.mp3", "Loud.WAV", "tune.ogg", "tune.mpc", "notes.txt", "ring.wav" })
        std::ofstream(folder / file) << "x";
    fs::create_directories(folder / "albums");
    struct Case {
        Words typed;
        Words offered;
    } cases[] = {
        { { "ma" }, { "make" } },
        { { "make", "song.mp3", "--bit" }, { "--bitrate" } },
        { { "make", "song.mp3", "--bitrate", "" }, { "32", "64", "auto" } },
        { { "make", "song.mp3", "--start", "" }, {} },
        { { "info", "" }, { "Loud.WAV", "albums", "ring.wav", "song.mp3", "tune.mpc", "tune.ogg" } },
        { { "play", "t" }, { "tune.mpc", "tune.ogg" } },
        // decode's second word is the WAV it writes.
        { { "decode", "song.mp3", "" }, { "Loud.WAV", "albums", "ring.wav" } },
        { { "decode", "--from", "3", "song.mp3", "r" }, { "ring.wav" } },
        // -o takes any ring-tone format.
        { { "make", "tune.ogg", "-o", "" }, { "albums", "song.mp3", "tune.ogg" } },
        { { "make", "song.mp3", "--format", "" }, { "m4r", "mp3", "ogg" } },
        { { "as" }, { "assign" } },
        { { "assign", "--re" }, { "--reset" } },
        { { "make", "tune.ogg", "--force", "" }, {} },
        { { "unknown", "" }, {} },
    };
    // On a failure the typed words are printed, so the failing case can be found in the table.
    for (const Case& c : cases)
        EXPECT_EQ(complete(c.typed, folder), c.offered) << ::testing::PrintToString(c.typed);
}

// The package as a user gets it: built from this build by the standard
// tools, unpacked into a scratch root and run from there.
class DebianPackage : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The package is built once, and only when both dpkg tools exist; otherwise the statics
        // stay empty and SetUp skips every test.
        if (find_program("dpkg-deb").empty() || find_program("dpkg-shlibdeps").empty())
            return;
        s_folder = fresh_folder("deb");
        s_made = run_command({ source_dir + "/scripts/make-deb", build_dir, s_folder.string() });
        // The first line that make-deb writes to standard output is taken as the package's path;
        // with no newline the whole output is used.
        s_package = s_made.out.substr(0, s_made.out.find('\n'));
    }
    void SetUp() override
    {
        // Runs before each test, so skipping or failing here keeps the test body from running; a
        // failed build then shows its output in every test.
        SKIP_WITHOUT("dpkg-deb");
        SKIP_WITHOUT("dpkg-shlibdeps");
        ASSERT_EQ(s_made.status, 0) << describe(s_made);
        ASSERT_TRUE(fs::is_regular_file(s_package)) << s_package;
    }
    static std::string field(const std::string& name)
    {
        CommandResult value = run_command({ "dpkg-deb", "-f", s_package, name });
        // Trailing newlines are cut. If the output is empty or only newlines, find_last_not_of
        // gives npos, and npos + 1 wraps to 0, so the value is empty.
        return value.out.substr(0, value.out.find_last_not_of('\n') + 1);
    }
    static fs::path s_folder;
    static CommandResult s_made;
    static std::string s_package;
};
fs::path DebianPackage::s_folder;
CommandResult DebianPackage::s_made;
std::string DebianPackage::s_package;

TEST_F(DebianPackage, RunsFromAScratchRoot)
{
    const fs::path root = s_folder / "root";
    // Extracting with -x unpacks the files without installing them, so the programs run from the
    // scratch root.
    CommandResult unpacked = run_command({ "dpkg-deb", "-x", s_package, root.string() });
    ASSERT_EQ(unpacked.status, 0) << describe(unpacked);
    EXPECT_EQ(field("Package"), "tonaro");
    EXPECT_EQ(field("Version"), PROJECT_VERSION);

    CommandResult version = run_command({ (root / "usr/bin/tonaro-cli").string(), "--version" });
    EXPECT_EQ(version.status, 0) << describe(version);
    EXPECT_EQ(version.out, "tonaro-cli " PROJECT_VERSION "\n");
#ifdef TONARO_HAS_PROGRAM
    CommandResult program = run_command({ (root / "usr/bin/tonaro").string(), "--version" });
    EXPECT_EQ(program.status, 0) << describe(program);
    EXPECT_EQ(program.out, "tonaro " PROJECT_VERSION "\n");
#endif
    SKIP_WITHOUT("sox");
    const fs::path song = s_folder / "song.wav";
    // One and a half seconds of a 440 Hz sine, 22050 Hz stereo 16-bit; info must report its type,
    // rate and duration with three decimals.
    ASSERT_EQ(run_command({ "sox", "-n", "-r", "22050", "-c", "2", "-b", "16", song.string(), "synth", "1.5",
                              "sine", "440" })
                  .status,
        0);
    CommandResult info = run_command({ (root / "usr/bin/tonaro-cli").string(), "info", song.string() });
    EXPECT_EQ(info.status, 0) << describe(info);
    EXPECT_NE(info.out.find("type: PCM\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("rate: 22050\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("duration: 1.500 s\n"), std::string::npos) << info.out;
}

TEST_F(DebianPackage, DependsOnThePackageOfEverySharedLibrary)
{
    const std::string depends = field("Depends");
    std::set<std::string> listed;
    // A package name is captured at the start of Depends or after a comma or bar. For "libc6 (>=
    // 2.34), liba | libb" this yields libc6, liba and libb; the version in parentheses follows
    // neither, so it is skipped.
    static const std::regex package(R"((?:^|[,|]\s*)([a-z0-9][a-z0-9+.-]+))");
    for (std::sregex_iterator i(depends.begin(), depends.end(), package), end; i != end; ++i)
        listed.insert((*i)[1].str());
    EXPECT_TRUE(listed.count("fonts-dejavu-core")) << "the font the program draws with: " << depends;

    const fs::path root = s_folder / "libs";
    ASSERT_EQ(run_command({ "dpkg-deb", "-x", s_package, root.string() }).status, 0);
    // The libraries each program names itself (not those they bring along),
    // found where the loader finds them, and the packages that hold them.
    std::vector<std::string> paths;
    for (const auto& entry : fs::directory_iterator(root / "usr/bin")) {
        CommandResult dynamic = run_command({ "readelf", "-d", entry.path().string() });
        ASSERT_EQ(dynamic.status, 0) << describe(dynamic);
        std::set<std::string> needed;
        // readelf gives the names each program asks for directly, while ldd also lists libraries
        // those pull in; only the direct names are kept.
        static const std::regex needed_line(R"(\(NEEDED\)\s+Shared library: \[([^\]]+)\])");
        for (std::sregex_iterator i(dynamic.out.begin(), dynamic.out.end(), needed_line), end; i != end; ++i)
            needed.insert((*i)[1].str());
        CommandResult loaded = run_command({ "ldd", entry.path().string() });
        ASSERT_EQ(loaded.status, 0) << describe(loaded);
        static const std::regex library(R"((\S+) => (/\S+))");
        for (std::sregex_iterator i(loaded.out.begin(), loaded.out.end(), library), end; i != end; ++i) {
            // erase returns 1 only for a direct need, so indirect libraries are skipped. Each path
            // is made canonical so dpkg sees the real file, not a symlink.
            if (needed.erase((*i)[1].str()))
                paths.push_back(fs::canonical((*i)[2].str()).string());
        }
        EXPECT_TRUE(needed.empty()) << entry.path() << " needs libraries the loader does not find";
    }
    // dpkg knows a library of the merged /usr by the path its package
    // gave it, under /usr/lib or under /lib.
    std::vector<std::string> query = { "dpkg", "-S" };
    for (const std::string& path : paths) {
        query.push_back(path);
        // Under merged /usr a library may be registered as /lib/..., so both forms are asked;
        // substr(4) drops "/usr".
        if (path.rfind("/usr/", 0) == 0)
            query.push_back(path.substr(4));
    }
    // Every path goes in one call, and its exit status is not checked; each path's owner is read
    // from the output instead.
    CommandResult found = run_command(query);
    std::map<std::string, std::string> owner_of;
    std::istringstream lines(found.out);
    for (std::string line; std::getline(lines, line);) {
        const size_t separator = line.find(": ");
        if (separator != std::string::npos)
            owner_of[line.substr(separator + 2)] = line.substr(0, line.find_first_of(":,"));
    }
    std::set<std::string> owners;
    for (const std::string& path : paths) {
        // The path as found is tried first, then the form without /usr. operator[] gives an empty
        // owner for a path that appears in neither form, and that fails here.
        std::string owner = owner_of.count(path) ? owner_of[path] : owner_of[path.substr(4)];
        EXPECT_FALSE(owner.empty()) << "no package holds " << path << "\n" << describe(found);
        owners.insert(owner);
    }
    // More than five distinct owners, so the Depends check covers a real set and cannot pass on an
    // empty one.
    EXPECT_GT(owners.size(), 5u);
    for (const std::string& owner : owners)
        EXPECT_TRUE(listed.count(owner)) << owner << " is used but not in Depends: " << depends;
}

TEST_F(DebianPackage, HoldsWhatDebianAsksOfAPackage)
{
    CommandResult contents = run_command({ "dpkg-deb", "-c", s_package });
    ASSERT_EQ(contents.status, 0);
    // Each path is followed by a newline, so the whole path, ending at the line's end, must be
    // listed.
    for (const char* path : { "./usr/share/doc/tonaro/copyright", "./usr/share/doc/tonaro/changelog.gz",
             "./usr/share/man/man1/tonaro-cli.1.gz", "./usr/share/man/man1/skinc.1.gz",
             "./usr/share/tonaro/English.lng" })
        EXPECT_NE(contents.out.find(std::string(path) + "\n"), std::string::npos) << path;
    // The leading space matches the blank before a listed path, so any entry under ./usr/local
    // fails.
    EXPECT_EQ(contents.out.find(" ./usr/local"), std::string::npos);
    // Owned by root, as dpkg-deb --root-owner-group makes it.
    std::istringstream lines(contents.out);
    for (std::string line; std::getline(lines, line);)
        EXPECT_NE(line.find(" root/root "), std::string::npos) << line;

    SKIP_WITHOUT("lintian");
    // Only error tags fail; warnings and other tags appear in the printed output.
    CommandResult checked
        = run_command({ "lintian", "--fail-on", "error", "--no-tag-display-limit", s_package });
    EXPECT_EQ(checked.status, 0) << describe(checked);
    EXPECT_EQ(checked.out.find("E: "), std::string::npos) << checked.out;
    // What lintian still says, for the record.
    std::printf("%s", checked.out.c_str());
}

}
