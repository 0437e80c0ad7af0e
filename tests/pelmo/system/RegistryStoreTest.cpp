// The registry's file on disk: where it lives, how it is replaced, and what
// the reader accepts from a hand-edited or hostile file.

#include "pelmo/system/Registry.h"
#include "support/TestFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace pelmo;

namespace {

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty string, because
// the stream is at its end from the start.
std::string contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The section the tests below read and write. In the file it appears as this text in square
// brackets.
const std::u16string key = u"HKEY_CURRENT_USER\\Software\\Tonaro";

}

TEST(RegistryStore, WithoutHomeTheAccountsHomeIsUsed)
{
    tonaro::testing::TestFolder folder;
    std::string saved_home = std::getenv("HOME") ? std::getenv("HOME") : "";
    std::string saved_config = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    // With the override, XDG_CONFIG_HOME and HOME all gone, the path can only come from the
    // current user's password-database entry.
    unsetenv("TONARO_REGISTRY");
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("HOME");
    // The path is taken while the variables are unset. They are put back before any assertion, so
    // a failed check cannot leave the process without HOME.
    std::string path = registry_file_path();
    setenv("HOME", saved_home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", saved_config.c_str(), 1);
    passwd* account = getpwuid(getuid());
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(path, std::string(account->pw_dir) + "/.config/tonaro/registry.ini");
}

TEST(RegistryStore, ALinkPlantedBesideTheStoreIsNeverFollowed)
{
    tonaro::testing::TestFolder folder;
    std::string store = folder / "registry.ini";
    std::string victim = folder / "victim.txt";
    std::ofstream(victim) << "precious";
    // Where a predictable temporary name would be.
    for (const std::string& name :
        { store + ".tmp" + std::to_string(getpid()), store + ".tmp", store + ".new" })
        ASSERT_EQ(symlink(victim.c_str(), name.c_str()), 0);
    // Every name a writer might use for its temporary is already a link to the victim. The write
    // must still succeed, and must not write through any of them.
    ASSERT_TRUE(write_string(key, u"Sound", u"ring.mp3"));
    EXPECT_EQ(contents(victim), "precious");
    EXPECT_EQ(read_string(key, u"Sound"), u"ring.mp3");
    // lstat reports a link in the store's place as a link, not as the file it points to.
    struct stat info;
    ASSERT_EQ(lstat(store.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "the store is the user's alone";
    // No temporary file is left behind.
    int others = 0;
    // Counts entries named after the store that are not the store itself, not one of the planted
    // links and not a lock file.
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        std::string name = entry.path().filename().string();
        others += name.starts_with("registry.ini") && name != "registry.ini" && !entry.is_symlink()
            && !name.ends_with(".lock");
    }
    EXPECT_EQ(others, 0);
}

TEST(RegistryStore, TheReaderIsStrict)
{
    tonaro::testing::TestFolder folder;
    // A 100 KiB value on one line, which the reader is expected to refuse.
    std::string long_line(100 * 1024, 'x');
    std::ofstream(folder / "registry.ini") << "[HKEY_CURRENT_USER\\Software\\Tonaro]\n"
                                              "Good=text:50%25 off%0Anext line\n"
                                              "Sign=text:%+5\n"
                                              "Short=text:100%\n"
                                              "NotHex=text:%zz\n"
                                              "Huge=text:"
            + long_line
            + "\n"
              "Spaced=dword: 5\n"
              "Negative=dword:-1\n"
              "Number=dword:4000000000\n"
              "Hex=dword:0x10\n"
              "After=dword:9\n";
    // An escape is a percent sign and two hex digits, so %25 and %0A decode. A sign, a missing
    // digit or a non-hex digit makes the whole value unreadable.
    EXPECT_EQ(read_string(key, u"Good"), u"50% off\nnext line");
    for (const char16_t* refused : { u"Sign", u"Short", u"NotHex", u"Huge" })
        EXPECT_FALSE(read_string(key, refused))
            << std::string(refused, refused + std::char_traits<char16_t>::length(refused));
    // A dword value takes no leading space and no minus sign. It accepts the full unsigned 32-bit
    // range, and a 0x prefix selects hex.
    EXPECT_FALSE(read_dword(key, u"Spaced"));
    EXPECT_FALSE(read_dword(key, u"Negative"));
    EXPECT_EQ(read_dword(key, u"Number"), 4000000000u);
    EXPECT_EQ(read_dword(key, u"Hex"), 16u);
    EXPECT_EQ(read_dword(key, u"After"), 9u) << "a refused line does not stop the reader";
}

TEST(RegistryStore, AnOversizedStoreIsNeitherReadNorReplaced)
{
    tonaro::testing::TestFolder folder;
    std::string store = folder / "registry.ini";
    {
        // A valid section followed by 2048 comment lines of 1003 bytes each ("; ", 1000 fill bytes
        // and a newline), about 2 MB in all.
        std::ofstream out(store);
        out << "[HKEY_CURRENT_USER\\Software\\Tonaro]\nFirst=dword:1\n";
        std::string filler = "; " + std::string(1000, 'f') + "\n";
        for (int i = 0; i < 2 * 1024; ++i)
            out << filler;
    }
    std::string before = contents(store);
    // A store this large is neither read nor rewritten: the read finds nothing, the write fails,
    // and the bytes on disk stay as they were.
    EXPECT_FALSE(read_dword(key, u"First"));
    EXPECT_FALSE(write_dword(key, u"Second", 2));
    EXPECT_EQ(contents(store), before);
}

TEST(RegistryStore, AUtf8ByteOrderMarkDoesNotHideTheFirstSection)
{
    tonaro::testing::TestFolder folder;
    // As an editor that marks UTF-8 files saves it.
    std::ofstream(folder / "registry.ini") << "\xEF\xBB\xBF[HKEY_CURRENT_USER\\Software\\Tonaro]\n"
                                              "First=dword:1\n"
                                              "[HKEY_CURRENT_USER\\Software\\Other]\n"
                                              "Second=dword:2\n";
    // The leading mark must not become part of the first header, or First would be lost.
    EXPECT_EQ(read_dword(key, u"First"), 1u);
    EXPECT_EQ(read_dword(u"HKEY_CURRENT_USER\\Software\\Other", u"Second"), 2u);
    // Rewritten, the first section is still there.
    EXPECT_TRUE(write_dword(key, u"Third", 3));
    EXPECT_EQ(read_dword(key, u"First"), 1u);
    EXPECT_EQ(read_dword(key, u"Third"), 3u);
}
