// The waveform control: the skin lays it out and colours it; it draws each
// column's span about the middle, the played part in its own colour, the
// marks and the position over it; a skin without it gives it no room.

#include "ControlTestSupport.h"

#include "pelmo/ui/ControlWaveform.h"

using namespace control_test;
using platform::Point;
using platform::Rect;

namespace {

constexpr Color start_green = platform::rgb(53, 196, 106);
constexpr Color finish_red = platform::rgb(255, 90, 95);

// The test skin's waveform: 448 x 108 at (16, 16), insets 8 x 4: 432
// columns, 100 rows, the middle at y 70.
constexpr int left = 24, top = 20, middle = 70;

std::vector<ControlWaveform::Column> silent_then_loud(int count)
{
    std::vector<ControlWaveform::Column> columns(count);
    for (int i = count / 2; i < count; ++i)
        columns[i] = { -16384, 16384 }; // half scale: 25 rows either side of the middle
    for (int i = 0; i < count / 2; ++i)
        columns[i] = { 0, 0 };
    return columns;
}

}

TEST(Waveform, TheSkinLaysItOutAndEachColumnSpansItsPeaks)
{
    RecordingForm form(u"FormWave");
    ControlWaveform wave(form, u"wavSound");
    run_pending();
    EXPECT_EQ(wave.rect(), (Rect { 16, 16, 464, 124 }));
    EXPECT_EQ(wave.inner_rect(), (Rect { left, top, 456, 120 }));
    ASSERT_EQ(wave.columns(), 432);
    // Nothing yet: the background only.
    EXPECT_EQ(pixel(form, { left + 300, middle }), raised);

    wave.set_columns(silent_then_loud(432));
    struct Probe {
        Point at;
        Color colour;
    };
    const Probe probes[] = {
        { { left + 100, middle }, secondary }, // silence: a flat line in the middle
        { { left + 100, middle - 3 }, raised },
        { { left + 300, middle - 24 }, secondary }, // the loud half spans 25 rows up
        { { left + 300, middle + 24 }, secondary }, // and down
        { { left + 300, middle - 27 }, raised },
        { { left + 300, middle + 27 }, raised },
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(testing::Message() << p.at.x << ", " << p.at.y);
        EXPECT_EQ(pixel(form, p.at), p.colour);
    }

    // Fewer columns than pixels are spread over the width; an empty one
    // draws nothing.
    std::vector<ControlWaveform::Column> four(4);
    four[1] = four[3] = { -32768, 32767 };
    wave.set_columns(four);
    EXPECT_EQ(pixel(form, { left + 10, middle }), raised);
    EXPECT_EQ(pixel(form, { left + 108 + 10, top + 1 }), secondary);
    EXPECT_EQ(pixel(form, { left + 216 + 10, middle }), raised);
    wave.clear();
    EXPECT_EQ(pixel(form, { left + 108 + 10, middle }), raised);
}

TEST(Waveform, ThePlayedPartThePositionAndTheMarksShowInTheirColours)
{
    RecordingForm form(u"FormWave");
    ControlWaveform wave(form, u"wavSound");
    std::vector<ControlWaveform::Column> loud(432, ControlWaveform::Column { -16384, 16384 });
    wave.set_columns(loud);
    wave.set_position(0.75); // column 324
    EXPECT_EQ(pixel(form, { left + 300, middle }), accent);
    EXPECT_EQ(pixel(form, { left + 400, middle }), secondary);
    EXPECT_EQ(pixel(form, { left + 324, top + 2 }), text_colour);
    EXPECT_EQ(pixel(form, { left + 323, top + 2 }), raised);

    // Marks three pixels wide, centred on their column, over the sound.
    wave.set_marks(0.25, 0.5);
    EXPECT_EQ(pixel(form, { left + 107, top + 2 }), start_green);
    EXPECT_EQ(pixel(form, { left + 109, middle }), start_green);
    EXPECT_EQ(pixel(form, { left + 110, top + 2 }), raised);
    EXPECT_EQ(pixel(form, { left + 216, top + 2 }), finish_red);
    // Outside the stretch a mark is not drawn; at its very end it stays inside.
    wave.set_marks(-0.1, 1.0);
    wave.set_position(ControlWaveform::none);
    EXPECT_EQ(pixel(form, { left + 108, top + 2 }), raised);
    EXPECT_EQ(pixel(form, { left + 300, middle }), secondary);
    EXPECT_EQ(pixel(form, { left + 431, top + 2 }), finish_red);
    EXPECT_EQ(pixel(form, { left + 429, top + 2 }), finish_red);
}

// The program finds its waveform among the automatic controls: a skin
// that lists one gets it laid out and coloured like any other; an older
// skin without it loads and has none.
TEST(Waveform, AnAutomaticWaveformComesWithTheSkinThatListsIt)
{
    RecordingForm form(u"FormWave");
    run_pending();
    auto* wave = dynamic_cast<ControlWaveform*>(form.find_child(u"wavAuto"));
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave->rect(), (Rect { 16, 140, 216, 180 }));
    EXPECT_EQ(wave->columns(), 200);
    EXPECT_FALSE(wave->wants_focus());
    wave->set_columns(std::vector<ControlWaveform::Column>(200, ControlWaveform::Column { -32768, 32767 }));
    // The built-in colours where the skin names none.
    EXPECT_EQ(pixel(form, { 100, 141 }), secondary);

    RecordingForm older(u"FormValues");
    run_pending();
    EXPECT_EQ(older.find_child(u"wavAuto"), nullptr);
    for (Control* child : older.children())
        EXPECT_EQ(dynamic_cast<ControlWaveform*>(child), nullptr);
}
