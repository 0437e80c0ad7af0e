// skinc end to end: the archive it writes (checked by python's zipfile),
// dump and recompile giving the same bytes, its complaints with file:line,
// and its PNG decoding command.

#include "pelmo/skin/PngDecoder.h"
#include "pelmo/skin/Properties.h"
#include "pelmo/skin/common/SkinFixture.h"

#include <gtest/gtest.h>
#include <png.h>

using namespace skin_test;
namespace fs = std::filesystem;

// The archive comes from compile_test_skin, and its members are checked by python's zipfile
// module, a reader independent of skinc.
TEST(Skinc, ArchiveIsAValidZipWithPicturesWhereTheLoaderLooks)
{
    fs::path archive = compile_test_skin();
    // Stored members with correct CRCs, as an independent reader sees them.
    std::string check = "python3 -c \"import zipfile,sys; z=zipfile.ZipFile(sys.argv[1]); "
                        "assert z.testzip() is None; "
                        "assert [(i.filename, i.compress_type) for i in z.infolist()] == "
                        "[('test.skin', 0), ('btn.bmp', 0), ('icon.bmp', 0)], z.infolist()\" '"
        + archive.string() + "'";
    // std::system gives 0 only when python exits cleanly. testzip finds a bad CRC, or the members
    // differ in name, order or compression type (0 is stored), and either one fails an assert and
    // makes the exit nonzero; the second assert prints infolist() as its message.
    EXPECT_EQ(std::system(check.c_str()), 0);
    // PNG pictures lie beside the archive.
    EXPECT_EQ(read_bytes(archive.parent_path() / "bg.png"), read_bytes(fixture_dir() / "bg.png"));
    // PNG pictures are not archive members; each must sit beside the archive with the same bytes
    // as its fixture file.
    EXPECT_EQ(read_bytes(archive.parent_path() / "photo.png"), read_bytes(fixture_dir() / "photo.png"));
}

TEST(Skinc, DumpCompilesBackToTheSameBytes)
{
    // Three sources: the fixture, a text exercising quote, backslash and unicode escapes with the
    // smallest int and both point limits, and an empty source.
    struct Case {
        const char* name;
        std::string source;
    } cases[] = {
        { "fixture",
            [] {
                auto b = read_bytes(fixture_dir() / "test.skinsrc");
                return std::string(b.begin(), b.end());
            }() },
        { "texts",
            "version \"with \\\"quotes\\\" and \\\\\"\ndevices \"\"\n"
            "kind \"odd name # here\"\n string \"Key with blank\" \"line\\nbreak\\ttab \\u00E9\\u4E2D "
            "\xF0\x9F\x8E\xB5\"\n"
            " int Negative -2147483648\n point P -32768 32767\n color C 0 0 0 0\nend\n"
            "form F\n auto \"a b\" Auto.Panel\n auto a Custom.Kind\nend\n" },
        { "empty", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round trip compiles the source, dumps the archive with --extract, recompiles the
        // dump, and requires the two archives to be byte-identical.
        fs::path archive = compile_skin(std::string("dump_") + c.name, c.source);
        fs::path extracted = work_dir() / (std::string("dump_") + c.name) / "extracted";
        // The folder is cleared first so files left by an earlier run cannot feed the recompile.
        fs::remove_all(extracted);
        fs::create_directories(extracted);
        // Everything skinc dump writes to stdout is redirected into again.skinsrc, which becomes
        // the source of the second compile.
        std::string command = std::string("'") + SKINC_PATH + "' dump '" + archive.string() + "' --extract '"
            + extracted.string() + "' > '" + (extracted / "again.skinsrc").string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        // The second archive keeps the first one's file name but goes under extracted/out, so the
        // two can be compared side by side.
        fs::path again = extracted / "out" / archive.filename();
        std::string errors;
        ASSERT_EQ(run_skinc("compile '" + (extracted / "again.skinsrc").string() + "' '" + again.string()
                          + "'",
                      &errors),
            0)
            << errors;
        EXPECT_EQ(read_bytes(again), read_bytes(archive));
    }
}

TEST(Skinc, StatementOrderDoesNotChangeTheBytes)
{
    // The two sources differ only in the order of the forms, the controls inside a form and the
    // properties inside a form.
    fs::path a = compile_skin("order_a",
        "picture bg\nform B\n int Y 2\n int X 1\nend\nform A\n control d\n end\n control c\n end\nend\n");
    fs::path b = compile_skin("order_b",
        "picture bg\nform A\n control c\n end\n control d\n end\nend\nform B\n int X 1\n int Y 2\nend\n");
    // Despite the different order, the skin data of both archives must be equal.
    EXPECT_EQ(skin_data_of(a), skin_data_of(b));
}

TEST(Skinc, ComplaintsNameFileAndLine)
{
    struct Case {
        const char* name;
        std::string source;
        std::string expected; // appears in stderr after "<file>:"
    } cases[] = {
        { "unknown statement", "version \"v\"\nbogus 1\n", ":2: unknown statement \"bogus\"" },
        { "missing end", "form F\n int X 1\n", ":2: missing \"end\" of form F" },
        { "duplicate form", "form F\nend\nform F\nend\n", ":3: form \"F\" is defined twice (first at " },
        { "duplicate control", "form F\n control c\n end\n control c\n end\nend\n",
            ":4: control \"c\" is defined twice" },
        { "duplicate property", "kind K\n int X 1\n int X 2\nend\n",
            ":3: int property \"X\" of kind \"K\" is defined twice" },
        { "same name other type is fine", "kind K\n int X 1\n string X \"x\"\nend\nbogus\n",
            ":5: unknown statement" },
        { "unknown picture", "kind K\n picture P nope 0 0 0 0 0 0 0 0\nend\n",
            ":2: picture \"nope\" is not in the picture list" },
        { "unknown font", "kind K\n font F nope\nend\n", ":2: font \"nope\" is not declared" },
        { "missing image", "picture ghost\n", ":1: picture \"ghost\": no image found" },
        { "point out of range", "kind K\n point P 40000 0\nend\n",
            ":2: 40000 is out of range -32768 to 32767" },
        { "not a number", "kind K\n int I twelve\nend\n", ":2: \"twelve\" is not a whole number" },
        { "long version", "version \"" + std::string(32, 'v') + "\"\n",
            ":1: the version text has more than 31 characters" },
        { "open quote", "version \"abc\n", ":1: quoted text without its closing \"" },
        { "bad mode", "picture bg\nkind K\n picture P bg 0 0 0 0 0 0 0 0 squash\nend\n",
            ":3: \"squash\" should be stretch or tile" },
        { "too many texts",
            [] {
                // 800 string properties, each with 50 repeated letters plus its index: 10×51 +
                // 90×52 + 700×53 = 42,290 characters of text.
                std::string s = "kind K\n";
                for (int i = 0; i < 800; ++i)
                    s += " string S" + std::to_string(i) + " \"" + std::string(50, char('a' + i % 26))
                        + std::to_string(i) + "\"\n";
                return s + "end\n";
            }(),
            "beyond the first 65,536 bytes" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path dir = work_dir() / "complaints";
        fs::create_directories(dir);
        // bg.png is copied in so that "picture bg" in the bad-mode case resolves and only the mode
        // word is wrong.
        fs::copy_file(fixture_dir() / "bg.png", dir / "bg.png", fs::copy_options::overwrite_existing);
        write_text(dir / "bad.skinsrc", c.source);
        std::string errors;
        // Every case must make compile exit with 1.
        EXPECT_EQ(run_skinc("compile '" + (dir / "bad.skinsrc").string() + "' '" + (dir / "bad.skin").string()
                          + "'",
                      &errors),
            1);
        std::string wanted = c.expected[0] == ':' ? (dir / "bad.skinsrc").string() + c.expected : c.expected;
        EXPECT_NE(errors.find(wanted), std::string::npos) << errors;
        // rfind at position 0 holds only when stderr starts with the source path and a colon, so
        // even the first complaint names the file.
        EXPECT_EQ(errors.rfind((dir / "bad.skinsrc").string() + ":", 0), 0u) << errors;
    }
}

TEST(Skinc, PicturesAreCheckedWithTheProgramsDecoders)
{
    struct Case {
        const char* file;
        std::vector<uint8_t> bytes;
        const char* expected;
    } cases[] = {
        { "pic.png", { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0 },
            "does not decode with the program's PNG decoder" },
        { "pic.gif", { 'G', 'I', 'F', '8', '8', 'a' }, "has no GIF signature" },
        { "pic.bmp", { 'B', 'M', 0 }, "has no BMP signature and headers" },
        { "pic.jpg", { 0xFF, 0xD8, 0x00 }, "has no JPEG signature" },
        // A GIF or JPEG is refused whole: its bytes never reach a decoder.
        { "pic.gif",
            { 'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x3B },
            "is a GIF picture, which the program does not decode: give the picture as PNG or BMP" },
        // The GIF that made the library's GIF loader free a bad pointer.
        { "pic.gif", read_bytes(source_dir() / "tests/fixtures/images/gif-loader-bad-free.gif"),
            "is a GIF picture, which the program does not decode" },
        { "pic.jpg", { 0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10 },
            "is a JPEG picture, which the program does not decode" },
        { "pic_1.png", { 1, 2, 3 }, "pic_1.png does not decode" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        fs::path dir = work_dir() / "bad_pictures";
        // Clearing the folder per case removes the previous case's picture, which would otherwise
        // lie beside the new one under another extension.
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Here a valid pic.png lies beside the broken pic_1.png, and the complaint must still name
        // pic_1.png.
        if (std::string(c.file) == "pic_1.png")
            fs::copy_file(fixture_dir() / "bg.png", dir / "pic.png");
        write_bytes(dir / c.file, c.bytes);
        write_text(dir / "p.skinsrc", "\npicture pic\n");
        std::string errors;
        EXPECT_EQ(run_skinc("compile '" + (dir / "p.skinsrc").string() + "' '" + (dir / "p.skin").string()
                          + "'",
                      &errors),
            1);
        EXPECT_NE(errors.find(":2: picture \"pic\": "), std::string::npos) << errors;
        EXPECT_NE(errors.find(c.expected), std::string::npos) << errors;
    }
}

TEST(Skinc, PngCommandWritesThePixelsOfOurDecoder)
{
    fs::path pam = work_dir() / "bg.pam";
    ASSERT_EQ(run_skinc("png '" + (fixture_dir() / "bg.png").string() + "' '" + pam.string() + "'"), 0);
    auto bytes = read_bytes(pam);
    // The header promises 8×6 RGB_ALPHA pixels at 4 bytes each, so 192 bytes must follow ENDHDR.
    std::string header = "P7\nWIDTH 8\nHEIGHT 6\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    ASSERT_GE(bytes.size(), header.size());
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + header.size()), header);

    // The pixels are libpng's.
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    auto png = read_bytes(fixture_dir() / "bg.png");
    // libpng's simplified API decodes the same file into a reference image.
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size()));
    image.format = PNG_FORMAT_RGBA;
    // PNG_IMAGE_SIZE for RGBA is width×height×4, 192 bytes here, and a row stride of 0 in
    // png_image_finish_read packs the rows without gaps, matching the PAM body.
    std::vector<uint8_t> reference(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, reference.data(), 0, nullptr));
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + header.size(), bytes.end()), reference);

    // The png command refuses a BMP with exit code 1, and an unknown command exits with 2.
    EXPECT_EQ(run_skinc("png '" + (fixture_dir() / "btn.bmp").string() + "' '" + pam.string() + "'"), 1);
    EXPECT_EQ(run_skinc("frobnicate"), 2);
}
