// tonaro-cli make --format mp3|ogg|m4r (chosen, or by the extension of -o)
// read back by ffprobe, the M4R length warning, and tonaro-cli assign FILE
// and assign --reset end to end: gsettings reads the theme back, the link
// resolves to an Ogg Vorbis file oggdec decodes, the index inherits the
// theme that was in use, and a planted link or a read-only setting is
// refused.

#include "cli/support/CliTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace tonaro::test {
namespace {

namespace fs = std::filesystem;

// A folder of the test's own, with data and config folders for the
// desktop's sound theme and GSettings' keyfile.
struct Home {
    // The process id in the folder name keeps concurrent runs apart. Any earlier folder of the
    // same name is wiped first.
    explicit Home(const std::string& name)
        : path(work_path("ring_tones_" + name + "_" + std::to_string(getpid())))
    {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    // The keyfile backend keeps GSettings writes inside this folder's config instead of the real
    // desktop's settings. The "null" backend stores nothing, which the tests use as a read-only
    // setting.
    std::string environment(const std::string& backend = "keyfile") const
    {
        return "XDG_DATA_HOME=" + path + "/data XDG_CONFIG_HOME=" + path
            + "/config GSETTINGS_BACKEND=" + backend + " TONARO_REGISTRY=" + path + "/registry.ini";
    }
    std::string gsettings() const
    {
        // gsettings get prints GVariant text, so a string reads back quoted, as in 'Yaru'.
        // Trailing newlines are stripped before returning.
        std::string out;
        run_tool({ "env", "XDG_CONFIG_HOME=" + path + "/config", "GSETTINGS_BACKEND=keyfile", "gsettings",
                     "get", "org.gnome.desktop.sound", "theme-name" },
            &out);
        while (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    }
    void set_theme(const std::string& name) const
    {
        // A failed ASSERT here returns only from set_theme; the calling test carries on.
        ASSERT_TRUE(run_tool({ "env", "XDG_CONFIG_HOME=" + path + "/config", "GSETTINGS_BACKEND=keyfile",
            "gsettings", "set", "org.gnome.desktop.sound", "theme-name", name }));
    }
    fs::path theme() const { return fs::path(path) / "data" / "sounds" / "__custom"; }
    std::string path;
};

std::string text_of(const fs::path& path)
{
    std::ifstream in(path);
    // A missing file gives empty text, so the callers' find checks then fail.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(RingToneCommands, MakeWritesEachFormatByNameOrByExtension)
{
    Home home("formats");
    const std::string source = home.path + "/song.wav";
    ASSERT_TRUE(sox_make_wav(source, 44100, 2, 16, 5.0));
    struct Case {
        std::vector<std::string> format_args;
        std::string output;
        std::string codec;
        std::string channels;
    };
    // With no --format the extension of -o chooses the codec, and --format overrides the
    // extension: named3.ogg holds MP3. MP3 output is expected mono, while Vorbis and AAC keep both
    // channels.
    const Case cases[] = {
        { {}, "plain.mp3", "mp3", "1" },
        { {}, "phone.ogg", "vorbis", "2" },
        { {}, "iphone.m4r", "aac", "2" },
        { { "--format", "ogg" }, "named.tone", "vorbis", "2" },
        { { "--format", "m4r" }, "named2.tone", "aac", "2" },
        { { "--format", "mp3" }, "named3.ogg", "mp3", "1" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        std::vector<std::string> args { "make", source, "--start", "1", "--end", "3.5", "-o",
            home.path + "/" + c.output };
        args.insert(args.end(), c.format_args.begin(), c.format_args.end());
        const CliRun run = cli(args);
        ASSERT_EQ(run.exit_code, 0) << run.err;
        EXPECT_EQ(ffprobe(home.path + "/" + c.output, "stream=codec_name"), c.codec);
        EXPECT_EQ(ffprobe(home.path + "/" + c.output, "stream=channels"), c.channels);
    }
    // Without -o the proposed name takes the format's extension.
    const CliRun proposed = cli({ "make", "song.wav", "--start", "0", "--end", "1", "--format", "ogg" },
        "cd " + home.path + " &&");
    ASSERT_EQ(proposed.exit_code, 0) << proposed.err;
    EXPECT_EQ(proposed.out, "song_001.ogg\n");
    EXPECT_EQ(ffprobe(home.path + "/song_001.ogg", "stream=codec_name"), "vorbis");
    // An unknown format exits 2, not the 1 used for other bad input.
    EXPECT_EQ(cli({ "make", source, "--start", "0", "--format", "flac" }).exit_code, 2);
}

TEST(RingToneCommands, AnM4rLongerThanAnIphonePlaysIsMadeWithAWarning)
{
    Home home("long");
    const std::string source = home.path + "/long.wav";
    // 45 s is past the 40 s limit. 8000 Hz mono keeps the file small.
    ASSERT_TRUE(sox_make_wav(source, 8000, 1, 16, 45.0));
    const CliRun run = cli({ "make", source, "--start", "0", "-o", home.path + "/long.m4r" });
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.err.find("warning: iPhones play ring tones of up to 40 s"), std::string::npos) << run.err;
    // Exactly 40 s gives no warning, so the limit includes 40 s.
    const CliRun short_one
        = cli({ "make", source, "--start", "0", "--end", "40", "-o", home.path + "/short.m4r" });
    ASSERT_EQ(short_one.exit_code, 0) << short_one.err;
    EXPECT_EQ(short_one.err.find("warning"), std::string::npos) << short_one.err;
}

TEST(RingToneCommands, AssignSetsTheDesktopsRingToneAndResetGivesTheThemeBack)
{
    Home home("assign");
    // A known theme is set beforehand, so the Inherits line and the reset can be checked against
    // it.
    home.set_theme("Yaru");
    const std::string source = home.path + "/song.wav";
    ASSERT_TRUE(sox_make_wav(source, 44100, 2, 16, 3.0));
    const std::string mp3 = home.path + "/Song.mp3";
    ASSERT_EQ(cli({ "make", source, "--start", "0", "--end", "2", "-o", mp3 }).exit_code, 0);

    const CliRun run = cli({ "assign", mp3 }, home.environment());
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.err.find("Song.mp3 is now your ring tone"), std::string::npos) << run.err;
    EXPECT_EQ(home.gsettings(), "'__custom'");
    const fs::path link = home.theme() / "phone-incoming-call.ogg";
    ASSERT_TRUE(fs::is_symlink(link));
    // The MP3 is converted to Song.ogg beside it, and the theme's sound is a link to that file.
    EXPECT_EQ(fs::read_symlink(link), fs::path(home.path) / "Song.ogg");
    EXPECT_EQ(ffprobe(link.string(), "stream=codec_name"), "vorbis");
    std::string decoded;
    ASSERT_TRUE(run_tool({ "oggdec", "--quiet", "--raw", "--output", "-", link.string() }, &decoded));
    // The MP3 is mono; its decode carries the encoder's padding (under two frames).
    EXPECT_NEAR(double(decoded.size()) / (44100 * 2), 2.0, 0.06);
    EXPECT_NE(text_of(home.theme() / "index.theme").find("Inherits=Yaru"), std::string::npos);
    EXPECT_NE(text_of(home.path + "/registry.ini").find("Song.mp3"), std::string::npos);

    const CliRun reset = cli({ "assign", "--reset" }, home.environment());
    ASSERT_EQ(reset.exit_code, 0) << reset.err;
    EXPECT_EQ(home.gsettings(), "'Yaru'");
    // symlink_status checks the link itself, so even a dangling link would count as still present.
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
}

TEST(RingToneCommands, APlantedThemeFolderAndAReadOnlySettingAreRefused)
{
    Home home("refused");
    const std::string source = home.path + "/song.ogg";
    ASSERT_TRUE(sox_make_wav(home.path + "/song.wav", 44100, 1, 16, 1.0));
    ASSERT_EQ(cli({ "make", home.path + "/song.wav", "--start", "0", "-o", source }).exit_code, 0);
    {
        // __custom a link to somewhere outside the user's data folder.
        const fs::path elsewhere = fs::path(home.path) / "elsewhere";
        fs::create_directories(elsewhere);
        fs::create_directories(home.theme().parent_path());
        // This plants a __custom that is a directory link pointing outside the data folder. Exit 1
        // and an empty elsewhere folder show that nothing was written through the link. The link
        // is removed afterwards so the next block starts without it.
        fs::create_directory_symlink(elsewhere, home.theme());
        const CliRun run = cli({ "assign", source }, home.environment());
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_NE(run.err.find("is a symbolic link: refused"), std::string::npos) << run.err;
        EXPECT_TRUE(fs::is_empty(elsewhere));
        fs::remove(home.theme());
    }
    {
        const CliRun run = cli({ "assign", source }, home.environment("null"));
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_NE(run.err.find("refuses the change (read-only)"), std::string::npos) << run.err;
    }
}

}
}

namespace tonaro::test {
namespace {

TEST(RingToneCommands, WithoutTheSchemaAssignSaysSoAndWhereTheFileIs)
{
    Home home("no_schema");
    const std::string source = home.path + "/song.ogg";
    ASSERT_TRUE(sox_make_wav(home.path + "/song.wav", 44100, 1, 16, 1.0));
    ASSERT_EQ(cli({ "make", home.path + "/song.wav", "--start", "0", "-o", source }).exit_code, 0);
    const std::string nothing = home.path + "/no-schemas";
    // Pointing XDG_DATA_DIRS and GSETTINGS_SCHEMA_DIR at an empty folder hides the
    // org.gnome.desktop.sound schema. The assign still succeeds and names the file.
    fs::create_directories(nothing);
    const CliRun run = cli({ "assign", source },
        home.environment() + " XDG_DATA_DIRS=" + nothing + " GSETTINGS_SCHEMA_DIR=" + nothing);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.err.find(
                  "this system has no sound-theme setting (org.gnome.desktop.sound); the ring tone is \""
                  + source + "\""),
        std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("song.ogg is now your ring tone"), std::string::npos) << run.err;
    // The theme's link is made all the same, to the Ogg Vorbis file itself.
    EXPECT_EQ(fs::read_symlink(home.theme() / "phone-incoming-call.ogg"), source);
}

}
}
