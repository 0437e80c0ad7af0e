/*
 * Checks the skins at one screen size. check_screen loads both skins and rejects ones that fail to
 * load, fail the version check or have the wrong scale. For each language file it then reads the
 * forms listed in AppForms and hands them to a Checker, which appends readable messages to the
 * caller's vector. Layout, picture fit, touch sizes and colour contrast are checked only with the
 * first language. Button, check-box and label texts, and every run-time text the program puts into
 * a label, are checked in every language.
 */
#include "skins/support/LayoutChecks.h"

#include "skins/support/LabelText.h"
#include "skins/support/SkinFiles.h"
#include "skins/support/SkinModel.h"
#include "skins/support/StandInPainter.h"

#include "pelmo/platform/draw/Bitmap.h"
#include "pelmo/system/DeviceFacts.h"
#include "pelmo/system/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace skin_check {

namespace platform = pelmo::platform;

// Ratio of the sRGB relative luminances of two 0xRRGGBB colours, from 1 for equal colours up to 21
// for white on black: (1 + 0.05) / (0 + 0.05). Bits above the 24 colour bits are ignored.
double contrast(uint32_t a, uint32_t b)
{
    auto luminance = [](uint32_t c) {
        auto channel = [](uint32_t v) {
            double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel((c >> 16) & 0xFF) + 0.7152 * channel((c >> 8) & 0xFF)
            + 0.0722 * channel(c & 0xFF);
    };
    double la = luminance(a), lb = luminance(b);
    // The 0.05 on both sides keeps the ratio finite when one colour is pure black.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

namespace {

// The least ratio a text colour must keep against what lies under it.
constexpr double minimum_contrast = 4.5;
// Touch targets on a Pocket PC: 40 pixels at scale 1 are about 9 mm on a
// 3.5-inch 240 x 320 screen (and the same at scale 2 on twice the density);
// on a phone, whose 360 design pixels across are about 65 mm, they are 7 mm.
constexpr int minimum_target = 40;
// A folder such as the program proposes for ring tones.
constexpr std::u16string_view typical_folder = u"/home/user/Music/Rings";

// Names a control as "section/name" in problem messages.
std::string where(const Control& c) { return narrow(c.section) + "/" + narrow(c.name); }

std::string rect_text(const Rect& r)
{
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.width())
        + " x " + std::to_string(r.height()) + ")";
}

// Edges may coincide; a rectangle equal to `outer` counts as inside.
bool inside(const Rect& inner, const Rect& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right
        && inner.bottom <= outer.bottom;
}

bool meets(const Rect& a, const Rect& b) { return !a.intersect(b).is_empty(); }

// Only drawn controls with an area take part in the layout, text and contrast checks; soft keys
// and the menu bar never do.
bool shows(const Control& c)
{
    return c.drawn && !c.rect.is_empty() && c.kind != Kind::SoftKey && c.kind != Kind::MenuMain;
}

// Drops the byte above the colour channels.
uint32_t rgb_of(platform::Color c) { return c & 0xFFFFFFu; }
uint32_t rgb_of(const pelmo::SkinColor& c)
{
    return (uint32_t(c.red) << 16) | (uint32_t(c.green) << 8) | c.blue;
}

// The colour in the middle of a picture's stretched part, over `backdrop`
// where the picture is not opaque there.
uint32_t middle_colour(const pelmo::Picture& p, uint32_t backdrop)
{
    const pelmo::Image* image = p.image();
    if (!image || !image->has_colour())
        return backdrop;
    // The centre of the region between p2 and p3, kept within p1 and one pixel short of p4.
    int x = (p.p2().x + p.p3().x) / 2, y = (p.p2().y + p.p3().y) / 2;
    x = std::clamp(x, p.p1().x, p.p4().x - 1);
    y = std::clamp(y, p.p1().y, p.p4().y - 1);
    if (!image->colour.contains(x, y))
        return backdrop;
    uint32_t colour = rgb_of(image->colour.at(x, y));
    if (!image->alpha || !image->mask.contains(x, y))
        return colour;
    // The mask's blue channel is the coverage: 0 shows only the backdrop, 255 only the picture.
    const int a = platform::blue_of(image->mask.at(x, y));
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        int s = int((colour >> shift) & 0xFF), d = int((backdrop >> shift) & 0xFF);
        // Blends each channel with d + (s - d) * a / 255; for example, s = 255, d = 0 and a = 128
        // give 128.
        out |= uint32_t(d + (s - d) * a / 255) << shift;
    }
    return out;
}

// Holds a reference to the caller's problem list, which must outlive it. `m_scale` multiplies
// every pixel minimum, and `m_touch` turns on the finger-size check.
class Checker {
public:
    Checker(std::vector<std::string>& problems, bool touch, int scale)
        : m_problems(problems)
        , m_touch(touch)
        , m_scale(scale)
    {
    }

    void structure(const Form& form, const Size& work);
    // `message`: a text the program sets at run time.
    void texts(const Form& form, const std::string& language, bool message = false);
    void contrast_of(const Form& form);

private:
    void problem(const std::string& text) { m_problems.push_back(text); }
    void container(const std::vector<Control>& controls, const Rect& bounds);
    void pictures_fit(const Control& c);
    void text_fits(const Control& c, const pelmo::Font& font, const std::u16string& text,
        const std::string& what);
    void label_fits(const Control& c, const std::u16string& text, const std::string& what,
        bool strays_matter);
    void looks_contrast(const Control& c, uint32_t backdrop);
    void label_contrast(const Control& c, const platform::Bitmap& screen);
    void each_control(const std::vector<Control>& controls, const std::function<void(const Control&)>& visit);

    void touch_target(const Control& c);

    std::vector<std::string>& m_problems;
    bool m_touch;
    int m_scale;
};

// What a finger presses: buttons, check boxes, the edit field, the list's
// rows and the position bar. The scroll bar is left to the stylus (the
// list also scrolls with the keys and by its rows).
void Checker::touch_target(const Control& c)
{
    // At scale 2, for example, a target needs 80 pixels in each direction.
    const int least = minimum_target * m_scale;
    int w = c.rect.width(), h = c.rect.height();
    // A file list is judged by its row: ItemHeight is used for both sides, so only the row height
    // counts.
    if (c.kind == Kind::FileList)
        w = h = c.ints.at(u"ItemHeight");
    else if (c.kind != Kind::Button && c.kind != Kind::CheckBox && c.kind != Kind::Edit
        && c.kind != Kind::PositionBar)
        return;
    if (std::min(w, h) < least)
        problem(where(c) + " is " + std::to_string(w) + " x " + std::to_string(h)
            + ", smaller than a finger (" + std::to_string(least) + ")");
}

void Checker::each_control(const std::vector<Control>& controls,
    const std::function<void(const Control&)>& visit)
{
    // Depth first, each control before its children.
    for (const Control& c : controls) {
        visit(c);
        each_control(c.children, visit);
    }
}

// FormMain shows one panel at a time, and the position bar only with the
// marking stages' panels.
bool never_together(const Control& a, const Control& b)
{
    // Any two panels are exempt, whatever their names.
    if (a.kind == Kind::Panel && b.kind == Kind::Panel)
        return true;
    auto bar_and = [](const Control& bar, const Control& panel) {
        return bar.kind == Kind::PositionBar && (panel.name == u"panelFile" || panel.name == u"panelSave");
    };
    // The marks and length in their two looks: the program shows one.
    auto selection_pair = [](const Control& x, const Control& y) {
        return x.name == u"frmSelection" && y.name == u"frmSelectionLong";
    };
    // Where the save stage's note shares the length note's or the times'
    // place, it is blank until a save, and the other gives way then.
    auto notes_pair = [](const Control& x, const Control& y) {
        return x.name == u"frmSaveHint"
            && (y.name == u"frmLengthNote" || y.name == u"frmSelection" || y.name == u"frmSelectionLong");
    };
    return bar_and(a, b) || bar_and(b, a) || selection_pair(a, b) || selection_pair(b, a) || notes_pair(a, b)
        || notes_pair(b, a);
}

// Checks one level of siblings against `bounds`, then recurses into panels with the panel's
// rectangle. Overlaps are compared only among siblings, so children of different panels are never
// compared with each other.
void Checker::container(const std::vector<Control>& controls, const Rect& bounds)
{
    // A card dialog's content lies on its card.
    Rect card = bounds;
    // If several siblings are named frmCard, the last one is the card.
    for (const Control& c : controls)
        if (c.name == u"frmCard")
            card = c.rect;
    for (const Control& c : controls) {
        if (!shows(c))
            continue;
        // The card itself must lie in the container; all other controls must lie on the card, or
        // in the container when there is no card.
        const Rect& outer = c.name == u"frmCard" ? bounds : card;
        if (!inside(c.rect, outer))
            problem(where(c) + " " + rect_text(c.rect) + " lies outside " + rect_text(outer));
        pictures_fit(c);
        if (m_touch)
            touch_target(c);
        if (c.kind == Kind::Panel)
            container(c.children, c.rect);
    }
    // Each unordered pair is tested once.
    for (size_t i = 0; i < controls.size(); ++i) {
        for (size_t j = i + 1; j < controls.size(); ++j) {
            const Control& a = controls[i];
            const Control& b = controls[j];
            // A frame below the others (a card) is meant to lie under them.
            if (!shows(a) || !shows(b) || a.z_order < 0 || b.z_order < 0 || never_together(a, b))
                continue;
            if (meets(a.rect, b.rect))
                problem(where(a) + " " + rect_text(a.rect) + " overlaps " + narrow(b.name) + " "
                    + rect_text(b.rect));
        }
    }
}

// The fixed borders of a picture must fit inside the control, or its corners would be cut. A
// button or check-box picture without borders, larger than a single pixel, must match the control
// exactly because it would be stretched whole. Edit fields and labels are exempt from that
// exact-size rule.
void Checker::pictures_fit(const Control& c)
{
    const Size size { c.rect.width(), c.rect.height() };
    auto fits = [&](const pelmo::Picture& p, const std::string& what, bool exact_when_whole) {
        if (p.is_empty())
            return;
        const Size border = p.border_size();
        if (border.width > size.width || border.height > size.height)
            problem(where(c) + ": the fixed borders of \"" + what + "\" (" + std::to_string(border.width)
                + " x " + std::to_string(border.height) + ") do not fit its " + std::to_string(size.width)
                + " x " + std::to_string(size.height) + " (corners would be cut)");
        else if (exact_when_whole && border.width == 0 && border.height == 0 && p.size().width > 1
            && p.size().height > 1 && (p.size().width != size.width || p.size().height != size.height))
            problem(where(c) + ": \"" + what + "\" (" + std::to_string(p.size().width) + " x "
                + std::to_string(p.size().height) + ") would be stretched to " + std::to_string(size.width)
                + " x " + std::to_string(size.height));
    };
    if (c.kind == Kind::Button || c.kind == Kind::CheckBox || c.kind == Kind::Edit) {
        for (const auto& [name, look] : c.looks)
            fits(look.picture, narrow(name), c.kind != Kind::Edit);
    } else if (c.kind == Kind::Label) {
        fits(c.looks.at(u"Normal").picture, "Normal", false);
    } else if (c.kind == Kind::PositionBar) {
        fits(c.pictures.at(u"Right"), "Right", false);
        // For example, a bar 30 pixels high with top and bottom borders of 4 needs Left and Middle
        // pictures 22 pixels high.
        const int inner = c.rect.height() - c.border_min.y - c.border_max.y;
        for (const char16_t* part : { u"Left", u"Middle" })
            if (c.pictures.at(part).size().height != inner)
                problem(where(c) + ": \"" + narrow(part) + "\" is not as high as the bar's inner part");
    } else if (c.kind == Kind::FileList) {
        for (const char16_t* icon : { u"IconUp", u"IconFolder", u"IconAudioFile" }) {
            const Size is = c.pictures.at(icon).size();
            if (is.width > c.ints.at(u"IconWidth") || is.height > c.ints.at(u"ItemHeight"))
                problem(where(c) + ": \"" + narrow(icon) + "\" is larger than its cell");
        }
        if (c.vertical_bar) {
            const int thumb = c.vertical_bar->parts.at(u"Track").at(u"Normal").picture.size().height;
            // The thumb is taken from the track's Normal picture; over half the list's height is
            // reported.
            if (thumb * 2 > c.rect.height())
                problem(where(c) + ": the scroll thumb is too long for the list");
        }
    }
}

// A form must be exactly the work area; otherwise the skin supplied the wrong variant for the
// screen, or none.
void Checker::structure(const Form& form, const Size& work)
{
    if (form.size.width != work.width || form.size.height != work.height)
        problem(narrow(form.name) + " is " + std::to_string(form.size.width) + " x "
            + std::to_string(form.size.height) + " on a work area of " + std::to_string(work.width) + " x "
            + std::to_string(work.height) + " (the wrong variant, or none made for this screen)");
    // The form's own rectangle starts at the origin, so control rectangles are checked in form
    // coordinates.
    container(form.controls, Rect::from_size({ 0, 0 }, form.size));
}

// What a text keeps free from the edge of its button, at scale 1.
constexpr int text_margin = 6;

void Checker::text_fits(const Control& c, const pelmo::Font& font, const std::u16string& text,
    const std::string& what)
{
    // `text_box` gives the room the text may take; the overflow check comes first, and the margin
    // is judged only for texts that fit.
    const Rect box = text_box(c);
    const Size extent = font.measure(text);
    if (extent.width > box.width() || extent.height > box.height()) {
        problem(where(c) + " [" + what + "]: \"" + narrow(text) + "\" is " + std::to_string(extent.width)
            + " x " + std::to_string(extent.height) + ", its room " + std::to_string(box.width()) + " x "
            + std::to_string(box.height()));
        return;
    }
    // Fitting is not enough: a text that reaches the control's edge looks
    // cut. It keeps the skin's margin from the edge its alignment leaves
    // it nearest to.
    const int margin = text_margin * m_scale;
    int free = 0;
    // With h_align 0 the text starts at the box's left, and the free room counted runs to the
    // control's right edge. With 2 it ends at the box's right and is counted from the control's
    // left. Otherwise the text is centred and the narrower side counts. For example, control
    // 0..100, box 6..94 and a text 80 wide leave 10 on each side.
    switch (c.h_align) {
    case 0:
        free = c.rect.right - (box.left + extent.width);
        break;
    case 2:
        free = box.right - extent.width - c.rect.left;
        break;
    default:
        free = std::min(box.left + (box.width() - extent.width) / 2 - c.rect.left,
            c.rect.right - (box.left + (box.width() + extent.width) / 2));
        break;
    }
    if (free < margin)
        problem(where(c) + " [" + what + "]: \"" + narrow(text) + "\" comes within " + std::to_string(free)
            + " px of the control's edge (the margin is " + std::to_string(margin) + ")");
}

void Checker::label_fits(const Control& c, const std::u16string& text, const std::string& what,
    bool strays_matter)
{
    // Labels are always measured with their Normal look's font.
    const pelmo::Font& font = c.looks.at(u"Normal").font;
    const Rect box = text_box(c);
    const std::vector<std::u16string> lines = label_lines(font, text, box.width(), c.wrap);
    // The height of an empty string serves as the line height.
    const int line_h = font.measure(u"").height;
    const int total = line_h * int(lines.size());
    const int height = c.rect.height();
    int bottom;
    if (lines.size() == 1) {
        // A single line centred vertically (v_align 1) may spill into the smaller of the two
        // borders. A line that still does not fit sets `bottom` past the height so that it is
        // reported.
        const int grow = c.v_align == 1 ? std::min(c.border_min.y, c.border_max.y) : 0;
        bottom = line_h <= box.height() + 2 * grow ? 0 : height + 1;
    } else {
        // For example, with height 60, borders of 5 and two 16-pixel lines (32 in all), v_align 1
        // puts the top at 5 + (50 - 32) / 2 = 14 and the bottom at 46.
        const int top = c.v_align == 0 ? c.border_min.y
            : c.v_align == 1
            ? c.border_min.y + std::max(0, (height - c.border_min.y - c.border_max.y - total) / 2)
            : height - c.border_max.y - total;
        bottom = top + total;
    }
    int widest = 0;
    for (const auto& line : lines)
        widest = std::max(widest, font.measure(line).width);
    if (bottom > height || widest > box.width())
        problem(where(c) + " [" + what + "]: \"" + narrow(text) + "\" needs " + std::to_string(lines.size())
            + " lines of " + std::to_string(line_h) + " px, up to " + std::to_string(widest)
            + " px wide; the label is " + std::to_string(box.width()) + " x " + std::to_string(height));
    // A short last word alone on a third line reads as a stray. (Messages
    // that name a file or folder wrap as the name makes them.)
    if (strays_matter && lines.size() >= 3) {
        const std::u16string& last = lines.back();
        // A stray is a last line with no space that is narrower than a fifth of the box.
        if (last.find(u' ') == std::u16string::npos && font.measure(last).width * 5 < box.width())
            problem(where(c) + " [" + what + "]: \"" + narrow(last) + "\" stands alone on the last of "
                + std::to_string(lines.size()) + " lines of \"" + narrow(text) + "\"");
    }
}

void Checker::texts(const Form& form, const std::string& language, bool message)
{
    // Texts are checked at every depth, as each_control visits panel children as well.
    each_control(form.controls, [&](const Control& c) {
        if (!shows(c))
            return;
        if (c.kind == Kind::Button || c.kind == Kind::CheckBox) {
            const pelmo::Font& font = c.looks.at(u"Normal").font;
            if (!c.text.empty())
                text_fits(c, font, c.text, language);
            // A check box's checked text is measured with its CheckedNormal font.
            if (c.kind == Kind::CheckBox && !c.checked_text.empty())
                text_fits(c, c.looks.at(u"CheckedNormal").font, c.checked_text, language);
        } else if (c.kind == Kind::Label && !c.text.empty()) {
            // Run-time messages skip the stray-word check.
            label_fits(c, c.text, language, !message);
        }
    });
}

void Checker::looks_contrast(const Control& c, uint32_t backdrop)
{
    // Only texts are held to the ratio; a button that shows none (an
    // arrow, a round confirm) has only its picture.
    const bool list = c.kind == Kind::FileList;
    // File lists and edit fields are checked even without a text, since they show texts the
    // program fills in.
    if (!list && c.kind != Kind::Edit && c.text.empty() && c.checked_text.empty())
        return;
    for (const auto& [name, look] : c.looks) {
        if (!look.colour || look.picture.is_empty() || name.find(u"Disabled") != std::u16string::npos)
            continue; // inactive controls are exempt; texts without a picture are measured on the screen
        // Labels are measured on the painted screen in label_contrast instead.
        if (c.kind == Kind::Label || name == u"HeaderNormal")
            continue;
        // Takes the picture's middle colour, blended over the form's background where the picture
        // is partly transparent.
        const uint32_t under = middle_colour(look.picture, backdrop);
        const double ratio = contrast(rgb_of(*look.colour), under);
        if (ratio < minimum_contrast) {
            char text[160];
            std::snprintf(text, sizeof text,
                ": text of look \"%s\" has contrast %.2f:1 on its picture (#%06X on #%06X)",
                narrow(name).c_str(), ratio, rgb_of(*look.colour), under);
            problem(where(c) + text);
        }
    }
}

void Checker::label_contrast(const Control& c, const platform::Bitmap& screen)
{
    const auto& normal = c.looks.at(u"Normal");
    // An automatic label with no text is skipped, as is any label whose Normal look has no colour.
    if (!normal.colour || (c.text.empty() && c.automatic))
        return;
    const Rect box = text_box(c);
    // Samples the single pixel at the centre of the text box, clamped onto the bitmap.
    const int x = std::clamp(box.left + box.width() / 2, 0, screen.width() - 1);
    const int y = std::clamp(box.top + box.height() / 2, 0, screen.height() - 1);
    const uint32_t under = rgb_of(screen.at(x, y));
    const double ratio = contrast(rgb_of(*normal.colour), under);
    if (ratio < minimum_contrast) {
        char text[160];
        std::snprintf(text, sizeof text, ": text has contrast %.2f:1 on what lies under it (#%06X on #%06X)",
            ratio, rgb_of(*normal.colour), under);
        problem(where(c) + text);
    }
}

void Checker::contrast_of(const Form& form)
{
    // What lies under a label's text is measured on the form painted
    // without texts; the main form is painted once per panel.
    std::vector<std::u16string> panels;
    for (const Control& c : form.controls)
        if (c.kind == Kind::Panel)
            panels.push_back(c.name);
    // A form without panels gets one pass with an empty panel name.
    if (panels.empty())
        panels.push_back(u"");
    const uint32_t backdrop = middle_colour(form.background, 0);
    for (size_t i = 0; i < panels.size(); ++i) {
        // Each pass paints into a fresh bitmap prefilled with rgb(0, 255, 255).
        platform::Bitmap screen(form.size.width, form.size.height, platform::rgb(0, 255, 255));
        StandIn content;
        content.panel = panels[i];
        content.without_text = true;
        paint_form(screen, form, content);
        auto check = [&](const Control& c) {
            if (!shows(c))
                return;
            if (c.kind == Kind::Label)
                label_contrast(c, screen);
            else
                looks_contrast(c, backdrop);
        };
        // Controls outside panels are checked only on the first pass, so they are reported once. A
        // panel's direct children are checked only on the pass that painted that panel.
        for (const Control& c : form.controls) {
            if (c.kind == Kind::Panel) {
                if (c.name == panels[i])
                    for (const Control& child : c.children)
                        check(child);
            } else if (i == 0) {
                check(c);
            }
        }
    }
}

// The label the program puts a run-time text into: on the form itself, or
// in the panel whose section is named.
const Control* runtime_label(const Form& form, const RuntimeText& rt)
{
    // Only the first panel whose template matches the section is searched; null means the form has
    // no such label.
    if (form.name == rt.section)
        return form.find(rt.control);
    for (const Control& c : form.controls)
        if (c.kind == Kind::Panel && c.template_name == rt.section)
            return c.find(rt.control);
    return nullptr;
}

}

std::vector<std::string> check_screen(const Screen& screen)
{
    std::vector<std::string> problems;
    const Size size { screen.width, screen.height };
    const pelmo::WorkArea area = pelmo::default_work_area(screen.width, screen.height);
    const Size work { area.width, area.height };
    pelmo::Properties main_skin(device(main_skin_file()), size);
    pelmo::Properties dialogs(device(dialogs_skin_file()), size);
    struct Named {
        pelmo::Properties* skin;
        const char* name;
    };
    // The main skin is checked first; if it fails to load, the function returns at once and the
    // dialogs skin is not checked.
    for (Named n : { Named { &main_skin, "default.skin" }, Named { &dialogs, "dialogs.skin" } }) {
        if (!n.skin->is_valid()) {
            problems.push_back(std::string(n.name) + " did not load");
            return problems;
        }
        if (!n.skin->check_version(u"Tonaro_1.00", size))
            problems.push_back(std::string(n.name) + ": check_version is false");
        if (n.skin->scale() != screen.scale)
            problems.push_back(std::string(n.name) + ": scale " + std::to_string(n.skin->scale())
                + ", expected " + std::to_string(screen.scale));
    }

    // A Smartphone has keys, not a touch screen.
    Checker checker(problems, !screen.smartphone, screen.scale);
    bool first = true;
    for (const auto& file : language_files()) {
        const std::string language = file.stem().string();
        // Both skins take each language in turn, and new readers then read every form in that
        // language.
        main_skin.load_language(device(file));
        dialogs.load_language(device(file));
        std::vector<Form> forms;
        ModelReader main_reader(main_skin, screen.smartphone);
        for (const Section& section : main_skin_sections())
            forms.push_back(main_reader.read_form(section));
        ModelReader dialogs_reader(dialogs, screen.smartphone);
        for (const Section& section : dialogs_skin_sections())
            forms.push_back(dialogs_reader.read_form(section));
        // Structure and colours do not change with the language.
        if (first) {
            problems.insert(problems.end(), main_reader.problems().begin(), main_reader.problems().end());
            problems.insert(problems.end(), dialogs_reader.problems().begin(),
                dialogs_reader.problems().end());
            for (const Form& form : forms) {
                checker.structure(form, work);
                checker.contrast_of(form);
            }
            first = false;
        }
        for (const Form& form : forms)
            checker.texts(form, language);
        for (const RuntimeText& rt : runtime_texts()) {
            for (const Form& form : forms) {
                const Control* label = runtime_label(form, rt);
                if (!label)
                    continue;
                for (const std::u16string& key : rt.keys) {
                    Form single;
                    // The label is copied into a one-control form, so only it is checked, with
                    // each key's text in turn.
                    Control with_text = *label;
                    // The text is translated by the main skin, even for a label on a dialogs-skin
                    // form.
                    with_text.text = main_skin.translate(key);
                    if (rt.followed_by_folder)
                        with_text.text += u" " + std::u16string(typical_folder);
                    single.controls.push_back(with_text);
                    // The tag carries the key so that the message shows which text overflowed, and
                    // `true` skips the stray check.
                    checker.texts(single, language + " " + narrow(key), true);
                }
            }
        }
    }
    return problems;
}

}
