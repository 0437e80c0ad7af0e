// pelmo::Properties on skins compiled by skinc: typed reads, kinds, form
// variants and their candidate log, scale 1 and 2, the fatal reports,
// reload and language changes with their listeners.

#include "pelmo/skin/Properties.h"
#include "pelmo/skin/common/SkinFixture.h"
#include "pelmo/system/FatalError.h"
#include "pelmo/system/Text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <unistd.h>

using pelmo::Properties;
using pelmo::SkinColor;
using pelmo::SystemCursor;
using pelmo::platform::Point;
using pelmo::platform::Size;
using namespace skin_test;

namespace {

// Set in the death-test child just before check_report is installed, which compares each report
// against these two strings.
std::u16string expected_message;
std::u16string expected_place;

// Installed as the fatal error box in a death test's child: ends it with 42
// when the report is exactly the expected one.
void check_report(std::u16string_view message, std::u16string_view place)
{
    // Both the message and the place must match exactly; _exit ends the child at once without
    // running static destructors or atexit handlers.
    if (message == expected_message && place == expected_place)
        ::_exit(42);
    // Any other report exits 43, and printing the pair to stderr shows in the failed test's output
    // what was actually reported.
    std::fprintf(stderr, "unexpected report: [%s] @ [%s]\n", pelmo::to_utf8(message).c_str(),
        pelmo::to_utf8(place).c_str());
    ::_exit(43);
}

// `statement` is a parenthesised lambda.
#define EXPECT_FATAL_REPORT(statement, message, place)                                                       \
    EXPECT_EXIT(                                                                                             \
        {                                                                                                    \
            expected_message = message;                                                                      \
            expected_place = place;                                                                          \
            pelmo::set_fatal_error_box(check_report);                                                        \
            (statement)();                                                                                   \
            ::_exit(1);                                                                                      \
        },                                                                                                   \
        ::testing::ExitedWithCode(42), "")

// Runs `body` in a fresh process of the given device edition (the edition
// is fixed at its first use in a process).
#define EXPECT_ON_EDITION(edition, body)                                                                     \
    EXPECT_EXIT(                                                                                             \
        {                                                                                                    \
            ::setenv("TONARO_EDITION", edition, 1);                                                          \
            ::_exit((body)() ? 0 : 1);                                                                       \
        },                                                                                                   \
        ::testing::ExitedWithCode(0), "")

// Returns `ok` unchanged so checks chain with &&; only the first failing check prints its name,
// since && stops there.
bool report(bool ok, const char* what)
{
    if (!ok)
        std::fprintf(stderr, "failed: %s\n", what);
    return ok;
}

class PropertiesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The threadsafe style re-executes the test program for each death test instead of only
        // forking, so EXPECT_ON_EDITION's child starts with no edition fixed yet.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        archive = compile_test_skin();
    }
    // Compiled once per suite; each test reads the same archive, and a re-executed death-test
    // child compiles it again through this same setup.
    static inline std::filesystem::path archive;
};

// Screen 240 x 320 on a Pocket PC: work area 240 x 268, scale 1.
TEST_F(PropertiesTest, TypedReadsOfAControl)
{
    // Per the comment above, a 240 x 320 screen gives scale 1, so stored geometry is read back
    // unchanged.
    Properties skin(device(archive), { 240, 320 });
    ASSERT_TRUE(skin.is_valid());
    EXPECT_EQ(skin.scale(), 1);
    // A present property gives its stored value; an absent one (next line) gives the default
    // passed in.
    EXPECT_EQ(skin.get_int(u"FormMain", u"btnOK", u"TabOrder", -1), 3);
    EXPECT_EQ(skin.get_int(u"FormMain", u"btnOK", u"Missing", -1), -1);
    // Negative coordinates come back as stored at scale 1.
    EXPECT_EQ(skin.get_point(u"FormMain", u"btnOK", u"Position", {}), (Point { -3, 5 }));
    EXPECT_EQ(skin.get_color(u"FormMain", u"btnOK", u"Normal", {}), (SkinColor { 10, 20, 30, 40 }));
    EXPECT_EQ(skin.get_color(u"FormMain", u"btnOK", u"Other", { 9, 9, 9, 9 }), (SkinColor { 9, 9, 9, 9 }));
    EXPECT_EQ(skin.get_cursor(u"FormMain", u"btnOK", u"Cursor", SystemCursor::Arrow), SystemCursor::Hand);
    // BadCursor does not yield a known cursor, so the passed default Wait comes back instead of
    // Arrow.
    EXPECT_EQ(skin.get_cursor(u"FormMain", u"btnOK", u"BadCursor", SystemCursor::Wait), SystemCursor::Wait);
    // A read from another control of the same form, so the next read returns to btnOK.
    EXPECT_EQ(skin.get_int(u"FormMain", u"lstFiles", u"IconWidth", 1), 16);
    // Back to the first control: the control cache must follow.
    EXPECT_EQ(skin.get_int(u"FormMain", u"btnOK", u"TabOrder", -1), 3);
    // Property names are exact: another letter case is another property.
    EXPECT_EQ(skin.get_int(u"FormMain", u"btnOK", u"taborder", -1), -1);
}

TEST_F(PropertiesTest, TextsAreTranslatedDefaultsAreNot)
{
    Properties skin(device(archive), { 240, 320 });
    // Each line holds a key, a space, then the translation, which may itself contain spaces.
    write_text(work_dir() / "texts.lng", "Caption_OK Okay\nDefault_key Translated default\n");
    ASSERT_TRUE(skin.load_language(device(work_dir() / "texts.lng")));
    // The stored value Caption_OK is a key in the language file, so the translation is returned.
    EXPECT_EQ(skin.get_text(u"FormMain", u"btnOK", u"Text", u""), u"Okay");
    // A stored value with no entry in the language comes back as it is.
    EXPECT_EQ(skin.get_text(u"FormMain", u"btnOK", u"Plain", u""), u"not a key");
    // The default is returned untranslated even though the language has an entry Default_key.
    EXPECT_EQ(skin.get_text(u"FormMain", u"btnOK", u"Missing", u"Default_key"), u"Default_key");
    // An empty form name reads the properties of the kind Label, whose Text is translated the same
    // way.
    EXPECT_EQ(skin.get_text(u"", u"Label", u"Text", u""), u"Okay");
    EXPECT_EQ(skin.translate(u"Default_key"), u"Translated default");
    // An unknown key translates to itself, or to the fallback when one is given (next line).
    EXPECT_EQ(skin.translate(u"nothing"), u"nothing");
    EXPECT_EQ(skin.translate(u"nothing", u"fallback"), u"fallback");
}

TEST_F(PropertiesTest, KindsAndTheEmptyKind)
{
    Properties skin(device(archive), { 240, 320 });
    // An empty form name selects the defaults of the kind Button.
    EXPECT_EQ(skin.get_point(u"", u"Button", u"Size", {}), (Point { 60, 20 }));
    EXPECT_EQ(skin.get_color(u"", u"Button", u"Text", {}), (SkinColor { 1, 2, 3, 255 }));
    // With both form and control empty the default comes back with no fatal report, unlike an
    // unknown kind such as Slider below.
    EXPECT_EQ(skin.get_int(u"", u"", u"Anything", 7), 7);
    EXPECT_EQ(skin.get_font(u"", u"Button", u"Font", {}).spec().size, 12);
}

TEST_F(PropertiesTest, PicturesAndFontsComeFromTheLists)
{
    Properties skin(device(archive), { 240, 320 });
    // A picture names an image and carries four points and a stretch flag, all read from the
    // skin's lists.
    pelmo::Picture normal = skin.get_picture(u"FormMain", u"btnOK", u"Normal", {});
    ASSERT_TRUE(normal.is_loaded());
    EXPECT_EQ(normal.image_key().name, u"btn");
    EXPECT_EQ(normal.p1(), (Point { 0, 0 }));
    EXPECT_EQ(normal.p2(), (Point { 1, 1 }));
    EXPECT_EQ(normal.p3(), (Point { 3, 3 }));
    EXPECT_EQ(normal.p4(), (Point { 4, 4 }));
    EXPECT_FALSE(normal.stretch());
    pelmo::Picture far = skin.get_picture(u"FormMain", u"btnOK", u"Far", {});
    EXPECT_EQ(far.image_key().name, u"bg");
    EXPECT_TRUE(far.stretch());
    // The entry None gives an empty picture instead of the default.
    EXPECT_TRUE(skin.get_picture(u"FormMain", u"btnOK", u"None", {}).is_empty());
    // A form-level picture is read without a control name.
    EXPECT_EQ(skin.get_form_picture(u"FormMain", u"Background", {}).p3(), (Point { 6, 4 }));

    pelmo::FontSpec spec = skin.get_font(u"FormMain", u"btnOK", u"Font", {}).spec();
    EXPECT_EQ(spec.size, 14);
    EXPECT_TRUE(spec.bold);
    EXPECT_EQ(spec.face, u"DejaVu Sans");
    // The font's scale follows the skin's scale, here 1.
    EXPECT_EQ(spec.scale, 1);
}

TEST_F(PropertiesTest, FormLevelReadsAndAutomaticControls)
{
    Properties skin(device(archive), { 240, 320 });
    // Form-level reads take no control name and answer from the variant chosen for FormMain.
    EXPECT_EQ(skin.get_form_int(u"FormMain", u"Level", 0), 2);
    EXPECT_EQ(skin.get_form_point(u"FormMain", u"Position", {}), (Point { -3, 5 }));
    // Automatic controls are indexed 0 to 2 and return a name and its kind.
    ASSERT_EQ(skin.auto_control_count(u"FormMain"), 3u);
    EXPECT_EQ(skin.auto_control(u"FormMain", 0),
        std::make_pair(std::u16string(u"frmTitle"), std::u16string(u"Auto.Frame")));
    EXPECT_EQ(skin.auto_control(u"FormMain", 2),
        std::make_pair(std::u16string(u"picLogo"), std::u16string(u"Auto.Picture")));
    // Index 3 is past the end and gives two empty strings instead of a fatal report.
    EXPECT_EQ(skin.auto_control(u"FormMain", 3), std::make_pair(std::u16string(), std::u16string()));
    // FormFull is read as a form of its own, not as a variant of FormMain.
    EXPECT_EQ(skin.get_form_int(u"FormFull", u"Fullscreen", 0), 1);
}

TEST_F(PropertiesTest, CandidateLogListsEveryFormInPreOrder)
{
    // Sorted forms FormFull, FormMain, FormMain_240, FormMain_huge,
    // FormMain_phone make a balanced tree rooted at FormMain_240, with
    // FormMain (left: FormFull) and FormMain_phone (left: FormMain_huge).
    Properties skin(device(archive), { 240, 320 });
    // The read makes the variant search run; Level 2 comes from FormMain_240.
    EXPECT_EQ(skin.get_form_int(u"FormMain", u"Level", 0), 2);
    // Each line is + for a name that starts with FormMain or - for any other; + lines show Size
    // and Devices, with good_for_device added when the entry suits this edition. FormMain_huge is
    // marked good_for_device although 480 x 640 does not fit, so that mark records only the device
    // check.
    EXPECT_EQ(skin.impl().candidate_log(),
        u"+FormMain_240 Size=240 268 Devices=P good_for_device\n"
        u"+FormMain Size=0 0 Devices= good_for_device\n"
        u"-FormFull\n"
        u"+FormMain_phone Size=176 180 Devices=S\n"
        u"+FormMain_huge Size=480 640 Devices= good_for_device\n");
}

TEST_F(PropertiesTest, ScaleTwoDoublesGeometryButNotDefaultsOrNumbers)
{
    // Both sides are exactly twice 240 x 320, so scale 2 is chosen.
    Properties skin(device(archive), { 480, 640 });
    ASSERT_EQ(skin.scale(), 2);
    // Work area 480 x 536: FormMain_240's Size doubles to 480 x 536 and fits.
    EXPECT_EQ(skin.get_form_int(u"FormMain", u"Level", 0), 2);
    // Stored geometry is doubled: (-3, 5) becomes (-6, 10), while a default point (next line)
    // comes back unscaled.
    EXPECT_EQ(skin.get_point(u"FormMain", u"btnOK", u"Position", {}), (Point { -6, 10 }));
    EXPECT_EQ(skin.get_point(u"FormMain", u"btnOK", u"Missing", { -3, 5 }), (Point { -3, 5 }));
    EXPECT_EQ(skin.get_int(u"FormMain", u"btnOK", u"TabOrder", 0), 3);
    // get_scaled_int doubles the stored 3 to 6; get_int above returns it as stored, and a default
    // (next line) is not scaled.
    EXPECT_EQ(skin.get_scaled_int(u"FormMain", u"btnOK", u"TabOrder", 0), 6);
    EXPECT_EQ(skin.get_scaled_int(u"FormMain", u"btnOK", u"Missing", 5), 5);
    pelmo::Picture normal = skin.get_picture(u"FormMain", u"btnOK", u"Normal", {});
    // The picture's points double, (4, 4) to (8, 8), and its image key records scale 2 for loading
    // the image.
    EXPECT_EQ(normal.p4(), (Point { 8, 8 }));
    EXPECT_EQ(normal.image_key().scale, 2);
    EXPECT_EQ(skin.get_font(u"FormMain", u"btnOK", u"Font", {}).spec().scale, 2);
}

TEST_F(PropertiesTest, CheckVersionTable)
{
    // Rows: the version must match exactly, including letter case, an empty version is accepted,
    // and a 0 x 0 screen is accepted while a 170-wide one is not.
    struct Case {
        const char16_t* version;
        Size screen;
        bool ok;
    } cases[] = {
        { u"Tonaro_1.00", { 240, 320 }, true },
        { u"Tonaro_1.00", { 480, 640 }, true },
        { u"", { 480, 640 }, true },
        { u"Tonaro_1.01", { 240, 320 }, false },
        { u"tonaro_1.00", { 240, 320 }, false },
        { u"Tonaro_1.00", { 0, 0 }, true },
        { u"Tonaro_1.00", { 170, 320 }, false },
    };
    Properties skin(device(archive), { 240, 320 });
    // Streaming the version and the width names the failing row in the message.
    for (const Case& c : cases)
        EXPECT_EQ(skin.check_version(c.version, c.screen), c.ok)
            << pelmo::to_utf8(c.version) << " " << c.screen.width;
    // The public check does not change the scale chosen at loading.
    EXPECT_EQ(skin.scale(), 1);
}

// Worked cases from the table: 352 x 440 is 176 x 220 doubled, giving scale 2; 704 x 880 is 176 x
// 220 times 4; 1000 x 1400 holds 240 x 320 four times but not exactly, so scale 2 is kept.
TEST_F(PropertiesTest, ScaleChoiceBySizeVariants)
{
    // Variants 176 x 220 and 240 x 320: 240 x 320 wins at scale 1 with cost
    // 0; on 480 x 640 at scale 2, on 720 x 960 at 3; a 200 x 200 screen fits
    // none.
    auto two = compile_skin("two_sizes", "version \"v\"\nsize 176 220\nsize 240 320\n");
    auto one = compile_skin("one_size", "version \"v\"\nsize 240 320\n");
    // A 0 x 0 size variant fits no screen here, so check_version fails on 240 x 320.
    auto zero = compile_skin("zero_size", "version \"v\"\nsize 0 0\n");
    struct Case {
        std::filesystem::path skin;
        Size screen;
        bool ok;
        int scale;
    } cases[] = {
        { two, { 240, 320 }, true, 1 },
        { two, { 480, 640 }, true, 2 },
        { two, { 176, 220 }, true, 1 },
        { two, { 352, 440 }, true, 2 },
        { two, { 300, 330 }, true, 1 },
        { one, { 200, 200 }, false, 1 },
        { zero, { 240, 320 }, false, 1 },
        // Scales 3 and 4 serve the screens a variant spans exactly across;
        // an odd screen keeps scale 2 (600 would be 176 x 3 with 72 free).
        { two, { 720, 960 }, true, 3 },
        { two, { 960, 1280 }, true, 4 },
        { two, { 704, 880 }, true, 4 },
        { two, { 600, 800 }, true, 2 },
        { one, { 1000, 1400 }, true, 2 },
    };
    for (const Case& c : cases) {
        // A fresh Properties per row because the scale is chosen when the skin is loaded.
        Properties skin(device(c.skin), c.screen);
        // Loading succeeds even on rows whose screen fits no size; check_version alone reports the
        // fit.
        ASSERT_TRUE(skin.is_valid());
        EXPECT_EQ(skin.check_version(u"v", c.screen), c.ok) << c.skin << " " << c.screen.width;
        EXPECT_EQ(skin.scale(), c.scale) << c.skin << " " << c.screen.width;
    }
}

TEST_F(PropertiesTest, TiesGoToTheLaterNodeInPreOrder)
{
    // Sorted A, FormMain, FormMainX: root FormMain (left A, right FormMainX);
    // pre-order FormMain, A, FormMainX: the later fitting one wins.
    auto path = compile_skin("ties",
        "form A\nend\n"
        "form FormMain\n point Size 240 200\n int Which 1\nend\n"
        "form FormMainX\n point Size 240 200\n int Which 2\nend\n");
    // FormMain and FormMainX both fit at 240 x 200; the one later in pre-order wins, so Which is
    // 2.
    Properties skin(device(path), { 240, 320 });
    EXPECT_EQ(skin.get_form_int(u"FormMain", u"Which", 0), 2);
    // A (0, 0) candidate fits but loses to any wider one.
    auto zero = compile_skin("zero_loses",
        "form FormMain\n int Which 1\nend\n"
        "form FormMainY\n point Size 10 10\n int Which 2\nend\n");
    // FormMain has no Size and counts as (0, 0); FormMainY at 10 x 10 is wider and wins.
    Properties small(device(zero), { 240, 320 });
    EXPECT_EQ(small.get_form_int(u"FormMain", u"Which", 0), 2);
}

TEST_F(PropertiesTest, FullscreenCandidatesMeasureAgainstTheScreen)
{
    auto path = compile_skin("full",
        "form FormMain\n point Size 200 100\n int Which 1\nend\n"
        "form FormMainFull\n point Size 240 320\n int Fullscreen 1\n int Which 2\nend\n"
        "form FormMainTall\n point Size 240 320\n int Which 3\nend\n");
    // FormMain fits the work area; FormMainFull is measured against the 240 x 320 screen and fits;
    // FormMainTall is the same size without Fullscreen, so it is measured against the 240 x 268
    // work area and does not fit. The widest fitting one, Which 2, is chosen.
    Properties skin(device(path), { 240, 320 });
    EXPECT_EQ(skin.get_form_int(u"FormMain", u"Which", 0), 2);
}

TEST_F(PropertiesTest, TooBigOnlyCandidateIsTheNoFormReport)
{
    // Sorted FormMain, Other: Other is the root, FormMain its left child.
    auto path = compile_skin("too_big", "form FormMain\n point Size 480 640\nend\nform Other\nend\n");
    // Computed outside the lambda so the expected message can contain the same path.
    std::u16string skin_path = device(path);
    EXPECT_FATAL_REPORT(([&] {
        // The third argument gives the work area explicitly; the report quotes it as 240 294, and
        // the only candidate, 480 x 640, is too big for it.
        Properties skin(skin_path, { 240, 320 }, { 240, 294 });
        skin.get_form_int(u"FormMain", u"X", 0);
    }),
        u"Skin file {" + skin_path
            + u"} has no form {FormMain} for workarea_size=240 294. list of all forms:\n"
              u"-Other\n+FormMain Size=480 640 Devices= good_for_device\n",
        u"report_no_form");
}

TEST_F(PropertiesTest, MissingControlKindAndInvalidSkinAreFatal)
{
    std::u16string skin_path = device(archive);
    EXPECT_FATAL_REPORT(([&] {
        Properties skin(skin_path, { 240, 320 });
        // An unknown control in a known form is reported at report_no_control.
        skin.get_int(u"FormMain", u"btnNope", u"X", 0);
    }),
        u"Skin file {" + skin_path + u"} form {FormMain} has no control {btnNope}", u"report_no_control");
    EXPECT_FATAL_REPORT(([&] {
        Properties skin(skin_path, { 240, 320 });
        // An unknown form gives the same no-control report, naming the requested form and control.
        skin.get_int(u"NoSuchForm", u"btnOK", u"X", 0);
    }),
        u"Skin file {" + skin_path + u"} form {NoSuchForm} has no control {btnOK}", u"report_no_control");
    EXPECT_FATAL_REPORT(([&] {
        Properties skin(skin_path, { 240, 320 });
        // An unknown kind is reported at report_no_form, not at report_no_control.
        skin.get_int(u"", u"Slider", u"X", 0);
    }),
        u"Skin file {" + skin_path + u"} has no kind {Slider}", u"report_no_form");
    // A skin path whose file is absent: the constructor does not report; the first read does, at
    // report_no_skin.
    const std::u16string missing = u"%app_path%/no/such.skin";
    EXPECT_FATAL_REPORT(([&] {
        Properties skin(missing, { 240, 320 });
        skin.get_int(u"", u"", u"X", 0);
    }),
        u"Skin file {%app_path%/no/such.skin} was invalid, but no check_version performed",
        u"report_no_skin");
}

TEST_F(PropertiesTest, DevicesDecideTheVariantOnEachEdition)
{
    // The skin declares devices P; each variant lists the editions it suits in Devices.
    auto path = compile_skin("devices",
        "devices \"P\"\n"
        "form FormMain\n int Which 1\nend\n"
        "form FormMainBoth\n point Size 100 100\n string Devices \"SP\"\n int Which 2\nend\n"
        "form FormMainP\n point Size 150 150\n string Devices \"P\"\n int Which 3\nend\n"
        "form FormMainS\n point Size 120 120\n string Devices \"S\"\n int Which 4\nend\n");
    std::u16string skin_path = device(path);
    // On a Pocket PC the fitting candidates are FormMain (0 x 0), FormMainBoth (100) and FormMainP
    // (150); the widest, Which 3, wins, and check_version passes because the skin's devices
    // include P.
    EXPECT_ON_EDITION("pocketpc", ([&] {
        Properties skin(skin_path, { 240, 320 });
        return report(skin.get_form_int(u"FormMain", u"Which", 0) == 3, "P variant on a Pocket PC")
            && report(skin.check_version(u"", { 0, 0 }), "devices P on a Pocket PC");
    }));
    // On a Smartphone FormMainP is not good_for_device, so FormMainS (120) beats FormMainBoth
    // (100) and Which is 4; the skin loads but check_version fails because its devices are P only.
    EXPECT_ON_EDITION("smartphone", ([&] {
        Properties skin(skin_path, { 240, 320 });
        bool which = skin.get_form_int(u"FormMain", u"Which", 0) == 4;
        // Matching up to the newline proves the entry ends right after Devices=P, with no
        // good_for_device mark.
        bool logged = skin.impl().candidate_log().find(u"+FormMainP Size=150 150 Devices=P\n")
            != std::u16string::npos;
        return report(which, "S variant on a Smartphone")
            && report(logged, "P variant logged without good_for_device")
            && report(skin.is_valid() && !skin.check_version(u"", { 0, 0 }), "devices P on a Smartphone");
    }));
}

class CountingListener : public pelmo::PropertiesListener {
public:
    // Counts notifications; the test reads `calls` directly.
    void properties_changed(Properties&) override { ++calls; }
    int calls { 0 };
};

TEST_F(PropertiesTest, ReloadAndLanguageChangesNotifyListeners)
{
    Properties skin(device(archive), { 240, 320 });
    CountingListener first, second;
    skin.add_listener(&first);
    skin.add_listener(&second);
    // Adding the same listener again is expected to leave a single registration, as the count of 1
    // after the next load shows.
    skin.add_listener(&first); // once only

    write_text(work_dir() / "lang.lng", "Caption_OK Fine\n");
    // A failed language load notifies nobody.
    EXPECT_FALSE(skin.load_language(device(work_dir() / "no-such.lng")));
    EXPECT_EQ(first.calls, 0);
    EXPECT_TRUE(skin.load_language(device(work_dir() / "lang.lng")));
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(skin.get_text(u"FormMain", u"btnOK", u"Text", u""), u"Fine");

    skin.remove_listener(&second);
    // Reloading the same path notifies each remaining listener once: first reaches 2, and second,
    // already removed, stays at 1.
    skin.reload(skin.skin_path(), { 240, 320 });
    EXPECT_EQ(first.calls, 2);
    EXPECT_EQ(second.calls, 1);
    EXPECT_TRUE(skin.is_valid());
    // The language survives a skin reload.
    EXPECT_EQ(skin.get_text(u"FormMain", u"btnOK", u"Text", u""), u"Fine");

    // Reloading a file that does not exist still notifies (first reaches 3) but leaves the skin
    // invalid, so check_version fails.
    skin.reload(device(work_dir() / "gone.skin"), { 240, 320 });
    EXPECT_FALSE(skin.is_valid());
    EXPECT_FALSE(skin.check_version(u"", { 240, 320 }));
    EXPECT_EQ(first.calls, 3);
}

}
