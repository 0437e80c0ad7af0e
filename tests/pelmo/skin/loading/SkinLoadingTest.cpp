// Loading skin data: from an archive member or a plain file, which members
// count, the header checks, and the archive stream's bounds.

#include "pelmo/skin/Properties.h"
#include "pelmo/skin/SkinArchive.h"
#include "pelmo/skin/SkinData.h"
#include "pelmo/skin/common/SkinFixture.h"
#include "pelmo/system/Text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using pelmo::Properties;
using pelmo::SkinArchive;
using namespace skin_test;

namespace {

// A header-only skin data block: magic, version, devices; nothing else.
std::vector<uint8_t> header_block(const std::u16string& version = u"Tonaro_1.00",
    const std::u16string& devices = u"")
{
    std::vector<uint8_t> block(540, 0);
    const char16_t magic[] = { 0x0421, 0x043A, 0x0438, 0x043D };
    auto put = [&](size_t at, char16_t c) {
        block[at] = uint8_t(c);
        block[at + 1] = uint8_t(c >> 8);
    };
    for (int i = 0; i < 4; ++i)
        put(2 * i, magic[i]);
    for (size_t i = 0; i < version.size(); ++i)
        put(8 + 2 * i, version[i]);
    for (size_t i = 0; i < devices.size(); ++i)
        put(476 + 2 * i, devices[i]);
    // One size variant, 240 x 320, so that check_version has a choice.
    block[92] = 240;
    block[96] = 64;
    block[97] = 1;
    return block;
}

bool loads_valid(const std::vector<uint8_t>& file_bytes, const std::string& name)
{
    auto path = work_dir() / name;
    write_bytes(path, file_bytes);
    return Properties(device(path), { 240, 320 }).is_valid();
}

}

TEST(SkinLoading, HeaderSizeAndFixedTextFields)
{
    auto valid = header_block();
    EXPECT_TRUE(loads_valid(valid, "h540.skin"));
    EXPECT_FALSE(loads_valid(std::vector<uint8_t>(valid.begin(), valid.begin() + 539), "h539.skin"));

    auto bad_magic = valid;
    bad_magic[0] ^= 1;
    EXPECT_FALSE(loads_valid(bad_magic, "magic.skin"));

    // 31 units and a NUL is the longest version; 32 units have no NUL.
    EXPECT_TRUE(loads_valid(header_block(std::u16string(31, u'v')), "v31.skin"));
    EXPECT_FALSE(loads_valid(header_block(std::u16string(32, u'v')), "v32.skin"));
    EXPECT_FALSE(loads_valid(header_block(u"v", std::u16string(32, u'P')), "d32.skin"));
    auto after_nul = header_block(u"ab");
    after_nul[8 + 2 * 5] = 'x'; // a unit after the NUL
    EXPECT_FALSE(loads_valid(after_nul, "after_nul.skin"));
    auto devices_after_nul = header_block(u"v", u"P");
    devices_after_nul[476 + 2 * 31 + 1] = 1;
    EXPECT_FALSE(loads_valid(devices_after_nul, "devices_after_nul.skin"));
}

TEST(SkinLoading, DevicesOfTheHeaderDecideCheckVersion)
{
    struct Case {
        const char16_t* devices;
        bool ok;
    } cases[] = { { u"", true }, { u"P", true }, { u"PS", true }, { u"S", false }, { u"p", false } };
    for (const Case& c : cases) {
        auto path = work_dir() / "devices.skin";
        write_bytes(path, header_block(u"Tonaro_1.00", c.devices));
        Properties skin(device(path), { 240, 320 });
        EXPECT_TRUE(skin.is_valid());
        EXPECT_EQ(skin.check_version(u"Tonaro_1.00", { 240, 320 }), c.ok) << pelmo::to_utf8(c.devices);
    }
}

TEST(SkinLoading, MemberChoiceInTheArchive)
{
    auto block = header_block();
    std::vector<uint8_t> other = { 'h', 'i' };
    auto join = [](std::initializer_list<std::vector<uint8_t>> parts) {
        std::vector<uint8_t> out;
        for (const auto& p : parts)
            out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    // Found in any letter case, after other members.
    EXPECT_TRUE(loads_valid(join({ zip_member("readme.txt", other), zip_member("DEFAULT.SKIN", block) }),
        "caps.skin"));
    // ".skin.bak" has the extension "bak": no skin member, and the ZIP read
    // as plain skin data has no magic.
    EXPECT_FALSE(loads_valid(join({ zip_member("default.skin.bak", block) }), "bak.skin"));
    // A folder in the name does not matter, the extension does.
    EXPECT_TRUE(loads_valid(join({ zip_member("skins/x.Skin", block) }), "folder.skin"));
    // A compressed first member ends the listing: the file is read plain.
    EXPECT_FALSE(loads_valid(join({ zip_member("a.txt", other, 1), zip_member("default.skin", block) }),
        "compressed.skin"));
    // A member that claims more bytes than the file holds is short; what
    // arrived is judged by the header rules.
    EXPECT_TRUE(loads_valid(zip_member("default.skin", block, 1000000, 1000000), "short_whole_header.skin"));
    std::vector<uint8_t> part(block.begin(), block.begin() + 300);
    EXPECT_FALSE(loads_valid(zip_member("default.skin", part, 1000000, 1000000), "short_header.skin"));
    // ... but a member that is merely longer than 540 bytes is fine.
    auto longer = block;
    longer.resize(2000, 0xAB);
    EXPECT_TRUE(loads_valid(zip_member("default.skin", longer), "longer.skin"));
}

TEST(SkinLoading, PlainFileLoadsLikeTheArchive)
{
    auto archive = compile_skin("plain",
        "version \"Tonaro_1.00\"\nsize 240 320\npicture bg\nfont f \"10 0 0 0 Tahoma\"\n"
        "form FormMain\n control c\n  int X 42\n  picture P bg 0 0 1 1 2 2 3 3\n"
        "  font F f\n end\nend\nkind K\n string S \"s\"\nend\n");
    archive = private_copy(archive);
    auto plain = archive.parent_path() / "plain_data.skin";
    write_bytes(plain, skin_data_of(archive));
    Properties zipped(device(archive), { 240, 320 });
    Properties direct(device(plain), { 240, 320 });
    ASSERT_TRUE(zipped.is_valid());
    ASSERT_TRUE(direct.is_valid());
    EXPECT_EQ(direct.get_int(u"FormMain", u"c", u"X", 0), 42);
    EXPECT_EQ(direct.get_text(u"", u"K", u"S", u""), u"s");
    EXPECT_EQ(direct.get_picture(u"FormMain", u"c", u"P", {}).p4(),
        zipped.get_picture(u"FormMain", u"c", u"P", {}).p4());
    EXPECT_TRUE(direct.get_picture(u"FormMain", u"c", u"P", {}).is_loaded());
    EXPECT_EQ(direct.get_font(u"FormMain", u"c", u"F", {}).spec().size, 10);
}

TEST(SkinLoading, AMissingPictureMakesTheSkinInvalid)
{
    auto archive = private_copy(compile_skin("lost_picture", "picture bg\npicture btn\n"));
    ASSERT_TRUE(Properties(device(archive), { 240, 320 }).is_valid());
    std::filesystem::remove(archive.parent_path() / "bg.png");
    EXPECT_FALSE(Properties(device(archive), { 240, 320 }).is_valid());
}

TEST(SkinArchive, StreamStaysInsideTheMember)
{
    std::vector<uint8_t> first(100);
    for (size_t i = 0; i < first.size(); ++i)
        first[i] = uint8_t(i);
    auto bytes = zip_member("one.bin", first);
    auto second = zip_member("Dir/Two.BIN", { 7, 8, 9 });
    bytes.insert(bytes.end(), second.begin(), second.end());
    auto path = work_dir() / "stream.zip";
    write_bytes(path, bytes);

    SkinArchive archive(device(path));
    EXPECT_EQ(archive.next_entry(), u"one.bin");
    EXPECT_EQ(archive.size(), 100u);
    uint8_t buffer[300];
    EXPECT_EQ(archive.read(buffer, 10), 10u);
    EXPECT_EQ(buffer[9], 9);
    EXPECT_EQ(archive.skip(50), 50u);
    EXPECT_EQ(archive.tell(), 60u);
    EXPECT_EQ(archive.read(buffer, 300), 40u);
    EXPECT_EQ(buffer[0], 60);
    EXPECT_EQ(archive.read(buffer, 1), 0u);
    EXPECT_EQ(archive.skip(5), 0u);
    EXPECT_FALSE(archive.seek(101));
    EXPECT_TRUE(archive.seek(99));
    EXPECT_EQ(archive.read(buffer, 5), 1u);
    EXPECT_EQ(archive.write(buffer, 1), 0u);
    EXPECT_EQ(archive.next_entry(), u"Dir/Two.BIN");
    EXPECT_EQ(archive.next_entry(), u"");

    EXPECT_TRUE(archive.find_entry(u"dir\\two.bin"));
    EXPECT_EQ(archive.read_all(), (std::vector<uint8_t> { 7, 8, 9 }));
    EXPECT_FALSE(archive.find_entry(u"three.bin"));
    EXPECT_EQ(SkinArchive::read_member(device(path), u"ONE.BIN")->size(), 100u);
}

TEST(SkinArchive, BrokenHeadersEndTheListing)
{
    auto good = zip_member("a.bin", { 1, 2, 3 });
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        { "empty", {} },
        { "not a zip", { 'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0 } },
        { "signature only", std::vector<uint8_t>(good.begin(), good.begin() + 4) },
        { "cut in the fields", std::vector<uint8_t>(good.begin(), good.begin() + 20) },
        { "cut in the name", std::vector<uint8_t>(good.begin(), good.begin() + 32) },
    };
    for (const Case& c : cases) {
        auto path = work_dir() / "broken.zip";
        write_bytes(path, c.bytes);
        SkinArchive archive(device(path));
        EXPECT_EQ(archive.next_entry(), u"") << c.name;
        EXPECT_EQ(archive.size(), 0u) << c.name;
    }
    // Data cut short: the member is listed, but reads stop at the file's end.
    auto cut = zip_member("big.bin", std::vector<uint8_t>(50, 1), -1, 5000);
    auto path = work_dir() / "cut.zip";
    write_bytes(path, cut);
    SkinArchive archive(device(path));
    EXPECT_EQ(archive.next_entry(), u"big.bin");
    bool complete = true;
    EXPECT_EQ(archive.read_all(&complete).size(), 50u);
    EXPECT_FALSE(complete);
    EXPECT_EQ(archive.next_entry(), u"");
    SkinArchive missing(u"/no/such/file.zip");
    EXPECT_FALSE(missing.is_open());
    EXPECT_EQ(missing.next_entry(), u"");
}

TEST(SkinData, RandomBlocksBehindAValidHeaderNeverReadOutside)
{
    // Every read of a random block must stay inside it (checked by the
    // sanitizer build) and never hang; a found entry must lie inside too.
    std::mt19937 rng(11);
    auto header = header_block();
    for (int round = 0; round < 300; ++round) {
        std::vector<uint8_t> block = header;
        size_t extra = rng() % 400;
        for (size_t i = 0; i < extra; ++i)
            block.push_back(uint8_t(rng()));
        // Roots and counts pointing into (or just past) the block.
        for (size_t field : { 72, 76, 80, 84, 88 }) {
            uint32_t v = uint32_t(rng() % (block.size() + 8));
            std::memcpy(&block[field], &v, 4);
        }
        pelmo::SkinData data(block);
        ASSERT_TRUE(data.header_is_valid());
        data.resource_texts(data.picture_count());
        uint32_t form = data.find_in_tree(data.forms_root(), u"FormMain");
        data.walk_preorder(data.forms_root(), [&](uint32_t node) {
            for (int r = 0; r < 6; ++r) {
                if (auto entry = data.find_entry(node, pelmo::SkinRange(r), u"Size")) {
                    EXPECT_LT(*entry, block.size());
                }
            }
            data.auto_entry(node, 0);
        });
        EXPECT_LE(data.auto_count(form) * 4ull, block.size());
    }
}
