// skin_preview: the skins' forms painted with stand-in content, one PNG
// per stage and dialog, as the emulated handheld screen shows them (top
// bar, work area, soft keys), for looking at a skin before the program
// draws it.
//
//   skin_preview OUT_DIR WIDTHxHEIGHT pocketpc|smartphone LANGUAGE
//
// reads build/dist (TONARO_BUILD_DIR) and writes
// OUT_DIR/<screen>-<edition>-<language>-<stage>.png.

#include "skins/support/SkinModel.h"
#include "skins/support/StandInPainter.h"

#include "PngWriter.h"

#include "pelmo/platform/draw/DeviceContext.h"
#include "pelmo/platform/draw/Drawing.h"
#include "pelmo/platform/draw/FontEngine.h"
#include "pelmo/system/DeviceFacts.h"
#include "pelmo/system/FatalError.h"
#include "pelmo/system/Paths.h"
#include "pelmo/system/Text.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace skin_check;
namespace platform = pelmo::platform;

namespace {

// One output image: the stage becomes part of the file name, form names the section to paint,
// content is what fills it, and dialogs_skin picks the skin used for both the form and the key
// texts.
struct Shot {
    std::string stage;
    std::u16string form;
    StandIn content;
    // An empty key leaves its slot blank rather than being translated.
    std::vector<std::u16string> keys; // soft-key text keys, left then right
    bool dialogs_skin { false };
};

Shot make_shot(const char* stage, const char16_t* form)
{
    Shot s;
    s.stage = stage;
    s.form = form;
    return s;
}

std::vector<ListRow> stand_in_rows()
{
    return { { 1, u"..." }, { 2, u"Podcasts" }, { 2, u"Recordings" }, { 4, u"Bells at dawn.ogg" },
        { 4, u"Morning song.mp3" }, { 4, u"Night drive (live).wav" }, { 4, u"Ring ring.mpc" },
        { 4, u"Sea.mp3" }, { 4, u"Summer.mp3" } };
}

// t looks texts up in the skin's loaded language, so this must run after load_language, as main
// does. The position bar's from and to are fractions of its length: the start stage marks one
// point at 0.31, and the later stages widen the range.
std::vector<Shot> shots(pelmo::Properties& skin)
{
    auto t = [&](const char16_t* key) { return skin.translate(key); };
    std::vector<Shot> all;
    Shot file = make_shot("1-file", u"FormMain");
    file.content.panel = u"panelFile";
    file.content.rows = stand_in_rows();
    file.content.selected_row = 4;
    file.content.texts[u"frmFolder"] = u"home/user/Music";
    file.keys = { u"skin_Select", u"skin_Menu" };
    all.push_back(file);

    Shot start = make_shot("2-start", u"FormMain");
    start.content.panel = u"panelOneButton";
    start.content.position_bar = true;
    start.content.from = start.content.to = 0.31;
    start.content.texts[u"frmTextRingtone"] = t(u"StartRingtone");
    start.content.focused = { u"btnBig" };
    start.keys = { u"skin_Start", u"skin_Cancel" };
    all.push_back(start);

    Shot exact_start = make_shot("3-exact-start", u"FormMain");
    exact_start.content.panel = u"panelExact";
    exact_start.content.position_bar = true;
    exact_start.content.from = 0.31;
    exact_start.content.to = 0.37;
    exact_start.content.texts[u"frmConfirm"] = t(u"Set_exact_start");
    exact_start.content.pressed = { u"btnRight" };
    exact_start.keys = { u"skin_Confirm", u"skin_Cancel" };
    all.push_back(exact_start);

    Shot finish = make_shot("4-finish", u"FormMain");
    finish.content.panel = u"panelOneButton";
    finish.content.position_bar = true;
    finish.content.from = 0.31;
    finish.content.to = 0.58;
    finish.content.texts[u"frmTextRingtone"] = t(u"FinishRingtone");
    finish.content.pressed = { u"btnBig" };
    finish.keys = { u"skin_Finish", u"skin_Cancel" };
    all.push_back(finish);

    Shot exact_finish = make_shot("5-exact-finish", u"FormMain");
    exact_finish.content.panel = u"panelExact";
    exact_finish.content.position_bar = true;
    exact_finish.content.from = 0.31;
    exact_finish.content.to = 0.61;
    exact_finish.content.texts[u"frmConfirm"] = t(u"Set_exact_finish");
    exact_finish.keys = { u"skin_Confirm", u"skin_Cancel" };
    all.push_back(exact_finish);

    Shot save = make_shot("6-save", u"FormMain");
    save.content.panel = u"panelSave";
    save.content.checked = true;
    save.content.focused = { u"btnSave" };
    // Only a right key; the left slot stays blank.
    save.keys = { u"", u"skin_Cancel" };
    all.push_back(save);

    Shot name = make_shot("7-name", u"FormSave");
    // The translated message is followed by a sample folder, as the real report would show it.
    name.content.texts[u"frmReport"] = t(u"Ringtone_will_be_saved") + u" /home/user/Music/Rings";
    name.content.texts[u"edtName"] = u"Morning song_001";
    name.content.focused = { u"edtName" };
    name.keys = { u"skin_Save", u"skin_Cancel" };
    all.push_back(name);

    Shot converting = make_shot("8-converting", u"FormConverting");
    converting.content.texts[u"frmConverting"] = t(u"Converting2");
    converting.content.progress = 0.45;
    converting.keys = { u"", u"skin_Cancel" };
    all.push_back(converting);

    Shot report = make_shot("9-report", u"FormReport");
    report.content.texts[u"frmReport"] = t(u"Can't_make_ringtone");
    report.keys = { u"skin_OK", u"" };
    all.push_back(report);

    Shot question = make_shot("10-yes-no", u"FormYesNo");
    question.content.texts[u"frmReport"] = t(u"Replace_existing_file");
    question.keys = { u"skin_Yes", u"skin_No" };
    all.push_back(question);

    Shot about = make_shot("11-about", u"FormAbout");
    // Its form and its key texts come from the dialogs skin.
    about.dialogs_skin = true;
    about.keys = { u"", u"skin_Close" };
    all.push_back(about);
    return all;
}

// Looks the name up in the main skin only. Any name not found there, as FormAbout is, gets the
// first section of the dialogs skin.
const Section& section_named(const std::u16string& name)
{
    for (const Section& s : main_skin_sections())
        if (s.name == name)
            return s;
    return dialogs_skin_sections().front();
}

// The handheld's screen around the work area: the title bar and the soft
// keys, in the device layer's colours.
void draw_bars(platform::Bitmap& screen, const pelmo::WorkArea& work, const std::u16string& title,
    const std::vector<std::u16string>& keys)
{
    platform::DeviceContext dc(&screen);
    platform::LogFont font;
    // The bold title is 11/26 of the top bar's height, at least 8: a 26-pixel bar gives 11 and a
    // 52-pixel bar gives 22, while a 10-pixel bar gives 8.
    font.height = -std::max(8, work.y * 11 / 26);
    font.weight = 700;
    font.face = u"Tahoma";
    platform::FontHandle bold = platform::create_font(font);
    font.weight = 400;
    platform::FontHandle plain = platform::create_font(font);
    // Text is drawn without filling its own background, so it sits on the bar colours filled
    // below.
    dc.set_background_mode(platform::TRANSPARENT);
    platform::Rect top { 0, 0, screen.width(), work.y };
    platform::fill_rect(dc, top, platform::rgb(0x0A, 0x0D, 0x10));
    dc.select_font(bold);
    dc.set_text_color(platform::rgb(255, 255, 255));
    platform::Rect title_rect { 6, 0, screen.width(), work.y };
    platform::draw_text(dc, title, title_rect,
        platform::DT_LEFT | platform::DT_VCENTER | platform::DT_END_ELLIPSIS);
    // The soft-key bar runs from the end of the work area to the bottom of the screen.
    platform::Rect bottom { 0, work.y + work.height, screen.width(), screen.height() };
    platform::fill_rect(dc, bottom, platform::rgb(212, 208, 200));
    dc.select_font(plain);
    dc.set_text_color(platform::rgb(0, 0, 0));
    for (size_t i = 0; i < keys.size(); ++i) {
        // The keys share the bar's width evenly. Computing width × i / count keeps the edges
        // adjacent and the last one at the bar's right end; with 2 keys on 240 pixels the slots
        // are 0–120 and 120–240.
        platform::Rect key { bottom.left + bottom.width() * int(i) / int(keys.size()), bottom.top,
            bottom.left + bottom.width() * int(i + 1) / int(keys.size()), bottom.bottom };
        platform::draw_text(dc, keys[i], key,
            platform::DT_CENTER | platform::DT_VCENTER | platform::DT_END_ELLIPSIS);
    }
    // The fonts are deselected before they are deleted.
    dc.select_font(nullptr);
    platform::delete_font(bold);
    platform::delete_font(plain);
}

bool save_png(const platform::Bitmap& bitmap, const std::string& path)
{
    // Packs the bitmap into 3 bytes per pixel, row by row from the top, the layout that
    // PngColour::Rgb is given.
    std::vector<uint8_t> rgb;
    rgb.reserve(size_t(bitmap.width()) * bitmap.height() * 3);
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x) {
            platform::Color c = bitmap.at(x, y);
            rgb.insert(rgb.end(), { platform::red_of(c), platform::green_of(c), platform::blue_of(c) });
        }
    }
    return skinart::write_png(path, bitmap.width(), bitmap.height(), skinart::PngColour::Rgb, rgb);
}

void fatal_box(std::u16string_view message, std::u16string_view place)
{
    std::fprintf(stderr, "skin_preview: fatal report: %s @ %s\n", pelmo::to_utf8(message).c_str(),
        pelmo::to_utf8(place).c_str());
    // std::_Exit ends the process at once, without destructors or atexit handlers, so nothing runs
    // after a fatal report.
    std::_Exit(3);
}

}

int main(int argc, char** argv)
{
    // Exit codes: 2 for usage, 1 when the skin refuses the screen or a file cannot be written, 3
    // for a fatal report, and 0 when all images are written.
    if (argc != 5) {
        std::fputs("usage: skin_preview OUT_DIR WIDTHxHEIGHT pocketpc|smartphone LANGUAGE\n", stderr);
        return 2;
    }
    const std::filesystem::path out = argv[1];
    ::setenv("TONARO_SCREEN", argv[2], 1);
    ::setenv("TONARO_EDITION", argv[3], 1);
    const std::string language = argv[4];
    // Installed before any skin is loaded, so a fatal report from loading goes to stderr with code
    // 3.
    pelmo::set_fatal_error_box(fatal_box);
    const char* build = std::getenv("TONARO_BUILD_DIR");
    // Without TONARO_BUILD_DIR the dist folder is looked for under "build", relative to the
    // working directory.
    const std::filesystem::path dist = std::filesystem::path(build ? build : "build") / "dist";
    std::filesystem::create_directories(out);

    const pelmo::ScreenSize screen = pelmo::screen_size();
    const bool phone = pelmo::is_smartphone();
    const pelmo::WorkArea work = pelmo::default_work_area(screen.width, screen.height);
    pelmo::Properties main_skin(pelmo::device_path((dist / "skins/default/default.skin").string()),
        { screen.width, screen.height });
    pelmo::Properties dialogs(pelmo::device_path((dist / "skins/settings/dialogs.skin").string()),
        { screen.width, screen.height });
    // Only the main skin's version and screen fit are checked; the dialogs skin is used as loaded.
    if (!main_skin.check_version(u"Tonaro_1.00", { screen.width, screen.height })) {
        std::fprintf(stderr, "skin_preview: the skin does not serve %s on a %s\n", argv[2], argv[3]);
        return 1;
    }
    // Both skins load the same "<LANGUAGE>.lng" from dist, so translate works whichever skin a
    // shot uses.
    const std::u16string language_file = pelmo::device_path((dist / (language + ".lng")).string());
    main_skin.load_language(language_file);
    dialogs.load_language(language_file);

    // For example, "240x320-smartphone-en-" followed by "1-file" gives
    // 240x320-smartphone-en-1-file.png.
    const std::string prefix = std::string(argv[2]) + "-" + argv[3] + "-" + language + "-";
    for (const Shot& shot : shots(main_skin)) {
        pelmo::Properties& skin = shot.dialogs_skin ? dialogs : main_skin;
        // A fresh reader for each shot, so the problems printed below belong to that shot's form.
        ModelReader reader(skin, phone);
        Form form = reader.read_form(section_named(shot.form));
        platform::Bitmap screen_bitmap(screen.width, screen.height, platform::rgb(0, 0, 0));
        // Anything that paint_form leaves unpainted shows as cyan, while the screen around the
        // work area starts black.
        platform::Bitmap area(work.width, work.height, platform::rgb(0, 255, 255));
        paint_form(area, form, shot.content);
        platform::DeviceContext dc(&screen_bitmap);
        // The painted work area is copied to its place between the two bars.
        platform::bit_blt(dc, work.x, work.y, work.width, work.height, area, 0, 0, platform::SRCCOPY);
        std::vector<std::u16string> keys;
        for (const std::u16string& key : shot.keys)
            keys.push_back(key.empty() ? u"" : skin.translate(key));
        // The title comes from the shot's own skin and language.
        draw_bars(screen_bitmap, work, skin.translate(u"skin_ProgramName"), keys);
        const std::string path = (out / (prefix + shot.stage + ".png")).string();
        if (!save_png(screen_bitmap, path)) {
            std::fprintf(stderr, "skin_preview: cannot write %s\n", path.c_str());
            return 1;
        }
        // These problems are printed but do not change the exit code.
        for (const std::string& p : reader.problems())
            std::fprintf(stderr, "skin_preview: %s\n", p.c_str());
    }
    return 0;
}
