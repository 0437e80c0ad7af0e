// Host file names reach the OS exactly as the file system gave them, and a
// file stream stands only on a regular file.

#include "pelmo/system/File.h"
#include "pelmo/system/FileInfo.h"
#include "pelmo/system/Folders.h"
#include "pelmo/system/Paths.h"
#include "support/TestFolder.h"

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

using namespace pelmo;

namespace {

std::string read_all(const std::u16string& path)
{
    File file(path, File::Read);
    std::string text(file.size(), '\0');
    text.resize(file.read(text.data(), text.size()));
    return file.is_open() ? text : "<not opened>";
}

struct Collect : EntryVisitor {
    std::vector<std::u16string> files;
    bool on_file(const std::u16string& path) override
    {
        files.push_back(path);
        return true;
    }
    bool on_folder(const std::u16string&) override { return true; }
};

}

TEST(HostNames, AListedNameWithABackslashOpensThatFile)
{
    tonaro::testing::TestFolder folder;
    // "AC\DC.mp3" is one legal Linux name; a folder "AC" with "DC.mp3" in it
    // is another file altogether.
    std::filesystem::create_directories(folder / "music/AC");
    std::ofstream(folder / "music/AC/DC.mp3") << "the wrong file";
    std::ofstream(folder / "music/AC\\DC.mp3") << "the listed file";
    Collect listed;
    for_each_entry(listed, device_path(folder / "music"), u"*.mp3", u"*", false);
    ASSERT_EQ(listed.files.size(), 1u);
    EXPECT_EQ(read_all(listed.files[0]), "the listed file");
    EXPECT_TRUE(FileInfo(listed.files[0]).exists());
    EXPECT_EQ(host_path(listed.files[0]), folder / "music/AC\\DC.mp3");
    // A host name given on a command line works the same way.
    EXPECT_EQ(read_all(device_path(folder / "music/AC\\DC.mp3")), "the listed file");
    // A person reads the name as it is.
    EXPECT_EQ(displayed_path(file_name(listed.files[0])), u"AC\\DC.mp3");
}

TEST(HostNames, ANameWithNoDeviceFormIsNotOffered)
{
    tonaro::testing::TestFolder folder;
    std::filesystem::create_directories(folder / "music");
    std::ofstream(folder / "music/plain.mp3") << "x";
    // U+F05C in UTF-8: the character that stands for a backslash in device paths.
    std::ofstream(folder / "music/odd\xef\x81\x9c.mp3") << "x";
    Collect listed;
    for_each_entry(listed, device_path(folder / "music"), u"*", u"*", false);
    ASSERT_EQ(listed.files.size(), 1u);
    EXPECT_EQ(file_name(listed.files[0]), u"plain.mp3");
}

TEST(HostNames, ADotDotBackslashNameStaysInsideItsFolder)
{
    tonaro::testing::TestFolder folder;
    std::filesystem::create_directories(folder / "listed");
    std::ofstream(folder / "secret.txt") << "outside the folder";
    std::ofstream(folder / "listed/..\\secret.txt") << "inside the folder";
    Collect listed;
    for_each_entry(listed, device_path(folder / "listed"), u"*", u"*", false);
    ASSERT_EQ(listed.files.size(), 1u);
    EXPECT_EQ(read_all(listed.files[0]), "inside the folder");
    EXPECT_TRUE(delete_file(listed.files[0]));
    EXPECT_TRUE(std::filesystem::exists(folder / "secret.txt"));
}

TEST(HostNames, DeviceAndHostFormsConvertBothWays)
{
    const char* names[]
        = { "/tmp/x", "/a b/c.mp3", "/AC\\DC/back\\\\slashes\\", "/\xc3\xa9t\xc3\xa9\\x", "/" };
    for (const char* name : names)
        EXPECT_EQ(host_path(device_path(name)), name) << name;
    // Device separators stay separators.
    EXPECT_EQ(host_path(u"\\tmp\\a/b"), "/tmp/a/b");
    EXPECT_EQ(device_path("/tmp/x"), u"\\tmp\\x");
}

// Whether File opens the FIFO in the mode, or blocks: a blocked open is
// released by opening the other end, and counts as a failure.
bool opens_fifo(const std::string& fifo, File::Mode mode)
{
    auto opened = std::async(std::launch::async, [&] {
        File file(device_path(fifo), mode);
        return file.is_open();
    });
    if (opened.wait_for(std::chrono::seconds(3)) != std::future_status::ready) {
        ADD_FAILURE() << "opening a FIFO blocked, mode " << mode;
        int other = ::open(fifo.c_str(), (mode == File::Read ? O_WRONLY : O_RDONLY) | O_NONBLOCK);
        opened.wait();
        ::close(other);
    }
    return opened.get();
}

TEST(File, AFifoIsRefusedAtOnce)
{
    tonaro::testing::TestFolder folder;
    std::string fifo = folder / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (File::Mode mode : { File::Read, File::Write, File::Append, File::ReadWrite })
        EXPECT_FALSE(opens_fifo(fifo, mode)) << mode;
}

TEST(File, DevicesAreRefused)
{
    for (const char* device : { "/dev/zero", "/dev/null" }) {
        for (File::Mode mode : { File::Read, File::Write, File::Append, File::ReadWrite }) {
            File file(device_path(device), mode);
            EXPECT_FALSE(file.is_open()) << device << " mode " << mode;
        }
    }
}

TEST(HostNames, ANameThatIsNotUtf8OpensItselfAndShowsLegibly)
{
    tonaro::testing::TestFolder folder;
    std::filesystem::create_directories(folder / "music");
    // A lone byte 0xFF, and the character U+FFFD that a lossy decoding
    // would put in its place.
    std::ofstream(folder / "music/bad\xff.mp3") << "the byte";
    std::ofstream(folder / "music/bad\xef\xbf\xbd.mp3") << "the replacement character";
    Collect listed;
    for_each_entry(listed, device_path(folder / "music"), u"*.mp3", u"*", false);
    ASSERT_EQ(listed.files.size(), 2u);
    std::map<std::string, std::u16string> shown;
    for (const std::u16string& path : listed.files) {
        EXPECT_TRUE(FileInfo(path).exists());
        shown[read_all(path)] = displayed_path(file_name(path));
    }
    EXPECT_EQ(shown["the byte"], u"bad\u00ff.mp3");
    EXPECT_EQ(shown["the replacement character"], u"bad\uFFFD.mp3");
    // A host name given on a command line opens that file, byte for byte.
    EXPECT_EQ(read_all(device_path(folder / "music/bad\xff.mp3")), "the byte");
}

TEST(HostNames, EveryHostByteSurvivesTheTripThroughADevicePath)
{
    const std::string names[] = {
        "/bad\xff.mp3",
        "/caf\xe9/x", // Latin-1
        "/\xc3", // a sequence cut short
        "/\xe2\x82", // a sequence cut short before the end
        "/\xed\xa0\x80", // a surrogate encoded in UTF-8
        "/\xc0\xaf", // an overlong '/'
        "/\xf8\x88\x80\x80\x80", // a five-byte form
        "/\x80\x81\x9d\xfe\\\xff",
    };
    for (const std::string& name : names) {
        EXPECT_TRUE(has_device_form(name)) << name;
        EXPECT_EQ(host_path(device_path(name)), name) << name;
    }
    // Every byte value, alone in a name.
    for (int b = 1; b < 256; ++b) {
        if (b == '/')
            continue;
        const std::string name = "/x" + std::string(1, char(b)) + "y";
        EXPECT_EQ(host_path(device_path(name)), name) << b;
    }
    // Characters that stand for host bytes, present in a name as text,
    // would come back as other bytes: such a name is not offered.
    EXPECT_FALSE(has_device_form("odd\xef\x83\xbf.mp3")); // U+F0FF
    EXPECT_FALSE(has_device_form("odd\xef\x82\x80.mp3")); // U+F080
    EXPECT_TRUE(has_device_form("odd\xef\x81\xbf.mp3")); // U+F07F is no host byte
    EXPECT_EQ(displayed_path(device_path("caf\xe9 \x81")), u"caf\u00e9 \uFFFD");
}
