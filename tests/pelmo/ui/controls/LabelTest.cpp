// Labels: line breaks, word wrap, the ellipsis and automatic size, compared
// on the composed screen with the same font drawing the expected lines.

#include "ControlTestSupport.h"

#include "pelmo/ui/ControlLabel.h"

using namespace control_test;
using platform::Point;
using platform::Rect;

namespace {

struct Line {
    std::u16string text;
    int top; // from the label's top
    bool ellipsis;
};

// The label's rectangle on the screen holds exactly these lines, drawn
// left-aligned in the label's font and colour on the form's background.
void expect_label_shows(const Form& form, const ControlLabel& label, const std::vector<Line>& lines)
{
    run_pending();
    const Font font = skin().get_font(form.name(), label.name(), u"Normal", Font());
    const SkinColor colour = skin().get_color(form.name(), label.name(), u"Normal", {});
    const Rect area = label.rect();
    const Point origin = on_screen(form, { 0, 0 });
    platform::Bitmap expected(area.width(), area.height(), background);
    platform::DeviceContext dc(&expected);
    dc.set_origin({ -area.left, -area.top });
    for (const Line& line : lines) {
        const int height = font.measure(line.text).height;
        font.draw_text(dc, colour, line.text, { area.left, area.top + line.top }, { area.width(), height }, 0,
            0, line.ellipsis);
    }
    const platform::Bitmap& screen = platform::screen_surface();
    int differences = 0;
    for (int y = 0; y < area.height(); ++y) {
        for (int x = 0; x < area.width(); ++x) {
            const Color shown = screen.at(origin.x + area.left + x, origin.y + area.top + y);
            differences += !platform::same_rgb(shown, expected.at(x, y));
        }
    }
    EXPECT_EQ(differences, 0) << "pixels of " << to_utf8(label.name()) << " differ from the expected lines";
}

// Rows of the label that hold any text pixel, as bands of consecutive rows.
int text_bands(const Form& form, const ControlLabel& label)
{
    run_pending();
    const Rect area = label.rect();
    const Point origin = on_screen(form, { 0, 0 });
    const platform::Bitmap& screen = platform::screen_surface();
    int bands = 0;
    bool in_band = false;
    for (int y = area.top; y < area.bottom; ++y) {
        bool text = false;
        for (int x = area.left; x < area.right && !text; ++x)
            text = !platform::same_rgb(screen.at(origin.x + x, origin.y + y), background);
        bands += text && !in_band;
        in_band = text;
    }
    return bands;
}

int line_height(const Form& form, const ControlLabel& label)
{
    return skin().get_font(form.name(), label.name(), u"Normal", Font()).measure(u"").height;
}

}

TEST(Label, TheMarkerBreaksAWrappingLabelAndIsShownByAnotherOne)
{
    RecordingForm form(u"FormLabels");
    ControlLabel wrapping(form, u"frmWrap");
    ControlLabel single(form, u"frmOneLine");
    EXPECT_EQ(wrapping.lines(), (std::vector<std::u16string> { u"one", u"two" }));
    EXPECT_EQ(single.lines(), (std::vector<std::u16string> { u"one\\ntwo" }));
    const int h = line_height(form, wrapping);
    expect_label_shows(form, wrapping, { { u"one", 0, false }, { u"two", h, false } });
    EXPECT_EQ(text_bands(form, wrapping), 2);
    expect_label_shows(form, single, { { u"one\\ntwo", 0, false } });
    EXPECT_EQ(text_bands(form, single), 1);
}

TEST(Label, AWordWiderThanTheLabelStaysWholeOnItsLine)
{
    RecordingForm form(u"FormLabels");
    ControlLabel label(form, u"frmWord");
    EXPECT_EQ(label.lines(), (std::vector<std::u16string> { u"Supercalifragilistic" }));
}

TEST(Label, WrappedLinesThatDoNotFitEndTheLastShownLineWithAnEllipsis)
{
    RecordingForm form(u"FormLabels");
    ControlLabel label(form, u"frmLong");
    const Font font = skin().get_font(form.name(), label.name(), u"Normal", Font());
    // Every line fits the width, and the text needs more lines than fit.
    for (const std::u16string& line : label.lines())
        EXPECT_LE(font.measure(line).width, label.size().width) << to_utf8(line);
    const int h = line_height(form, label);
    const size_t fitting = size_t(label.size().height / h);
    ASSERT_GT(label.lines().size(), fitting);
    std::vector<Line> expected;
    for (size_t i = 0; i < fitting; ++i)
        expected.push_back({ label.lines()[i] + (i + 1 == fitting ? u"\u2026" : u""), int(i) * h, true });
    expect_label_shows(form, label, expected);
    EXPECT_EQ(text_bands(form, label), int(fitting));
}

TEST(Label, ASingleLineTooWideEndsInAnEllipsisInsideTheLabel)
{
    RecordingForm form(u"FormLabels");
    ControlLabel label(form, u"frmEllipsis");
    ASSERT_EQ(label.lines().size(), 1u);
    expect_label_shows(form, label, { { label.label_text(), 0, true } });
    // The shortened text is not the whole text cut at the edge.
    const Font font = skin().get_font(form.name(), label.name(), u"Normal", Font());
    EXPECT_GT(font.measure(label.label_text()).width, label.size().width);
}

TEST(Label, AutoSizeAsksForTheTextsSize)
{
    RecordingForm form(u"FormLabels");
    ControlLabel label(form, u"frmAuto");
    const Font font = skin().get_font(form.name(), label.name(), u"Normal", Font());
    EXPECT_EQ(label.get_min_size(), font.measure(u"Grows"));
    label.set_text(u"Grows much wider");
    EXPECT_EQ(label.get_min_size(), font.measure(u"Grows much wider"));
}

TEST(Label, LineFeedsBreakAndALineTooWideBreaksAtItsLastBlankFirst)
{
    RecordingForm form(u"FormLabels");
    ControlLabel label(form, u"frmWrap");
    const Font font = skin().get_font(form.name(), label.name(), u"Normal", Font());
    // Two words that do not fit the label's 200 pixels side by side, then a
    // line feed: neither the second word nor the third line is lost.
    std::u16string first = u"Wwwwwwwwww", second = u"Mmmmmmmmm";
    ASSERT_GT(font.measure(first + u" " + second).width, 200);
    label.set_text(first + u" " + second + u"\nend");
    EXPECT_EQ(label.lines(), (std::vector<std::u16string> { first, second, u"end" }));
}
