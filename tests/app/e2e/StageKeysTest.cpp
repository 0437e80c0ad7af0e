// The stages answer the keyboard as they look: Enter and Space press the big
// "Now" button (held down, it shows pressed; released, it clicks as a tap
// does); in the save stage the arrows go to the neighbour on the screen,
// Space ticks a box and presses a button, and a ticked box does not look
// focused. On a smartphone the save stage's three actions are buttons on
// the screen, reached with the keypad in the order Save, Set as ring tone,
// Exit.

#include "tests/app/e2e/E2eSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "pelmo/platform/window/Input.h"
#include "pelmo/system/Text.h"
#include "pelmo/ui/ControlCheckBox.h"

#include <cstdlib>

using namespace tonaro;
using namespace tonaro::testing;
using namespace pelmo::platform;

namespace {

struct Edition {
    const char* name;
    std::vector<std::string> environment;
};

// A key as a desktop gives it: Space also types a space (offered to the
// focused control as text first, on a Pocket PC).
void press_key(Session& s, uint32_t key)
{
    s.key_down(key);
    if (key == VK_SPACE)
        s.type(u" ");
    s.key_up(key);
}

// The middle of the control on the screen.
pelmo::Point middle(Session& s, const pelmo::Control& control)
{
    const pelmo::Rect r = s.screen_rect(control);
    return { r.left + r.width() / 2, r.top + r.height() / 2 };
}

std::u16string focused_name(Session& s)
{
    return s.ui([&]() -> std::u16string {
        const pelmo::Control* focused = s.form().save_panel().container().focused();
        return focused ? focused->name() : u"<none>";
    });
}

void now_answers_enter_and_space(const Edition& edition)
{
    if (!run_in_e2e_folder({ { Format::Pcm, 30.0, "song.wav" } }, {}, edition.environment))
        return;
    run_program({}, [&](Session& s) {
        // Each key on each of the two big buttons.
        for (uint32_t start_key : { VK_RETURN, VK_SPACE }) {
            const uint32_t finish_key = start_key == VK_RETURN ? VK_SPACE : VK_RETURN;
            SCOPED_TRACE(start_key == VK_RETURN ? "Enter starts, Space ends" : "Space starts, Enter ends");
            choose_file(s, u"song.wav");
            ASSERT_TRUE(s.wait_stage(Stage::Start));
            ASSERT_TRUE(wait_playing(s));
            ASSERT_TRUE(s.wait([&] {
                Marking& m = s.form().marking();
                return m.has_media() && units_to_seconds(m.media(), m.played_position()) > 0.3;
            }));
            for (const Stage stage : { Stage::Start, Stage::Finish }) {
                const pelmo::ControlButton& big = *s.ui([&] {
                    return stage == Stage::Start ? &s.form().start_panel().big : &s.form().finish_panel().big;
                });
                const pelmo::Point at = middle(s, big);
                s.paint_now();
                const uint32_t released = s.pixel(at.x, at.y);
                const uint32_t key = stage == Stage::Start ? start_key : finish_key;
                // Held down: the button shows pressed, nothing happens yet.
                s.key_down(key);
                if (key == VK_SPACE)
                    s.type(u" ");
                s.paint_now();
                EXPECT_NE(s.pixel(at.x, at.y), released);
                EXPECT_TRUE(s.ui([&] { return big.is_pressed(); }));
                EXPECT_EQ(s.ui([&] { return s.form().stage(); }), stage);
                // Released: the tap.
                s.key_up(key);
                ASSERT_TRUE(s.wait_stage(stage == Stage::Start ? Stage::ExactStart : Stage::ExactFinish));
                EXPECT_GT(s.ui([&] { return s.form().marking().start_mark(); }), 0);
                if (stage == Stage::Start) {
                    s.key(VK_RETURN); // confirm
                    ASSERT_TRUE(s.wait_stage(Stage::Finish));
                    ASSERT_TRUE(s.wait([&] {
                        Marking& m = s.form().marking();
                        return m.has_media() && m.played_position() > m.start_mark() + 44100;
                    }));
                }
            }
            EXPECT_GT(s.ui(
                          [&] { return s.form().marking().finish_mark() - s.form().marking().start_mark(); }),
                44100);
            s.key(VK_ESCAPE);
            ASSERT_TRUE(s.wait_stage(Stage::File));
        }
    });
}

// A walk through the save stage: the key and the control it focuses.
struct Step {
    uint32_t key;
    const char16_t* focus;
};

struct Walk {
    const char* screen;
    std::vector<std::string> environment;
    std::vector<Step> steps;
    // From Fade out to a neighbour, and back.
    uint32_t leave_fade, back_to_fade;
};

const std::vector<Walk>& walks()
{
    static const std::vector<Walk> all = {
        // Listen across the width, Fade in and Fade out sharing the row
        // under it, the three buttons stacked below.
        { "480x640", { "TONARO_SCREEN=480x640" },
            { { VK_DOWN, u"chkFadeIn" }, { VK_RIGHT, u"chkFadeOut" }, { VK_LEFT, u"chkFadeIn" },
                { VK_DOWN, u"btnSave" }, { VK_DOWN, u"btnAssign" }, { VK_DOWN, u"btnExit" },
                { VK_DOWN, u"btnExit" }, { VK_UP, u"btnAssign" }, { VK_UP, u"btnSave" },
                { VK_UP, u"chkFadeIn" }, { VK_UP, u"chkPlay" } },
            VK_LEFT, VK_RIGHT },
        // Listen above the three buttons at the right, the fade boxes at
        // the bottom left beside Set as ring tone and Exit.
        { "320x240", { "TONARO_SCREEN=320x240" },
            { { VK_DOWN, u"btnSave" }, { VK_DOWN, u"btnAssign" }, { VK_DOWN, u"btnExit" },
                { VK_LEFT, u"chkFadeOut" }, { VK_RIGHT, u"btnExit" }, { VK_LEFT, u"chkFadeOut" },
                { VK_UP, u"chkFadeIn" }, { VK_RIGHT, u"btnAssign" }, { VK_UP, u"btnSave" },
                { VK_UP, u"chkPlay" } },
            VK_RIGHT, VK_LEFT },
        // The fade boxes side by side on top, Listen beside Save under
        // them, then the other two buttons.
        { "240x240", { "TONARO_SCREEN=240x240" },
            { { VK_RIGHT, u"btnSave" }, { VK_LEFT, u"chkPlay" }, { VK_UP, u"chkFadeIn" },
                { VK_RIGHT, u"chkFadeOut" }, { VK_DOWN, u"btnSave" }, { VK_DOWN, u"btnAssign" },
                { VK_DOWN, u"btnExit" }, { VK_UP, u"btnAssign" }, { VK_UP, u"btnSave" },
                { VK_LEFT, u"chkPlay" } },
            VK_LEFT, VK_RIGHT },
        // The smartphones: the three actions on the screen, Save first.
        { "smartphone 240x320", { "TONARO_EDITION=smartphone", "TONARO_SCREEN=240x320" },
            { { VK_DOWN, u"chkFadeIn" }, { VK_RIGHT, u"chkFadeOut" }, { VK_DOWN, u"btnSave" },
                { VK_DOWN, u"btnAssign" }, { VK_DOWN, u"btnExit" }, { VK_UP, u"btnAssign" },
                { VK_UP, u"btnSave" }, { VK_UP, u"chkFadeIn" }, { VK_UP, u"chkPlay" } },
            VK_LEFT, VK_RIGHT },
        // Too small for the fade-in box: the others stacked.
        { "smartphone 176x220", { "TONARO_EDITION=smartphone", "TONARO_SCREEN=176x220" },
            { { VK_DOWN, u"chkFadeOut" }, { VK_DOWN, u"btnSave" }, { VK_DOWN, u"btnAssign" },
                { VK_DOWN, u"btnExit" }, { VK_UP, u"btnAssign" }, { VK_UP, u"btnSave" },
                { VK_UP, u"chkFadeOut" }, { VK_UP, u"chkPlay" } },
            VK_DOWN, VK_UP },
    };
    return all;
}

// Whether the pixel just inside the control's left edge, half way down, is
// the accent colour of the focus ring (#FF7A1A, give or take the rounding
// of a scaled picture).
bool ringed(Session& s, const pelmo::Control& control)
{
    const pelmo::Rect r = s.screen_rect(control);
    s.paint_now();
    const uint32_t pixel = s.pixel(r.left + 1, r.top + r.height() / 2);
    const auto near = [](int a, int b) { return std::abs(a - b) <= 8; };
    return near(int(pixel >> 16 & 0xFF), 0xFF) && near(int(pixel >> 8 & 0xFF), 0x7A)
        && near(int(pixel & 0xFF), 0x1A);
}

void walk_the_save_stage(const Walk& walk)
{
    if (!run_in_e2e_folder({ { Format::Pcm, 4.0, "song.wav" } }, {}, walk.environment))
        return;
    run_program({}, [&](Session& s) {
        mark_range(s, u"song.wav", 0.2, 1.0);
        if (::testing::Test::HasFatalFailure())
            return;
        PanelSave& save = *s.ui([&] { return &s.form().save_panel(); });
        // The actions are on the screen, in the edition's order from the top.
        const pelmo::Rect save_rect = s.screen_rect(save.save), assign_rect = s.screen_rect(save.assign),
                          exit_rect = s.screen_rect(save.exit);
        for (const pelmo::Rect& r : { save_rect, assign_rect, exit_rect }) {
            EXPECT_GE(r.width(), 100);
            EXPECT_GE(r.height(), 28);
        }
        EXPECT_LT(save_rect.top, assign_rect.top);
        EXPECT_LT(assign_rect.top, exit_rect.top);
        EXPECT_TRUE(s.ui([&] { return save.save.wants_focus() && save.exit.wants_focus(); }));

        ASSERT_EQ(focused_name(s), u"chkPlay");
        for (const Step& step : walk.steps) {
            SCOPED_TRACE(::testing::Message() << "key " << step.key << " to " << pelmo::to_utf8(step.focus));
            s.key(step.key);
            EXPECT_EQ(focused_name(s), step.focus);
        }

        // Space ticks the focused box and takes the tick off again; ticked
        // and not focused, the box shows no focus ring.
        pelmo::ControlCheckBox& fade = *save.fade_out_box();
        // Listen to Fade in (where there is one), then Fade out: the tab order.
        s.key(VK_TAB);
        if (s.ui([&] { return s.form().save_panel().fade_in_box() != nullptr; }))
            s.key(VK_TAB);
        ASSERT_EQ(focused_name(s), u"chkFadeOut");
        EXPECT_TRUE(ringed(s, fade)); // focused, not ticked
        ASSERT_FALSE(s.ui([&] { return fade.is_checked(); }));
        press_key(s, VK_SPACE);
        EXPECT_TRUE(s.ui([&] { return fade.is_checked(); }));
        EXPECT_TRUE(s.ui([&] { return s.form().save_panel().fades_out(); }));
        s.key(walk.leave_fade);
        ASSERT_NE(focused_name(s), u"chkFadeOut");
        EXPECT_FALSE(ringed(s, fade)); // ticked, not focused
        s.key(walk.back_to_fade);
        ASSERT_EQ(focused_name(s), u"chkFadeOut");
        press_key(s, VK_SPACE);
        EXPECT_FALSE(s.ui([&] { return fade.is_checked(); }));

        // Space presses a button: Save (next in tab order) opens the save
        // dialog.
        s.key(VK_TAB);
        ASSERT_EQ(focused_name(s), u"btnSave");
        press_key(s, VK_SPACE);
        ASSERT_TRUE(wait_form(s, u"FormSave"));
        // Esc cancels it; a smartphone's Back first empties the field.
        s.key(VK_END);
        for (int i = 0; i < 40; ++i)
            s.key(VK_BACK);
        s.key(VK_ESCAPE);
        ASSERT_TRUE(wait_form(s, u"FormMain"));
        // Enter on Exit asks first (the selection was never saved); Yes
        // ends the program.
        s.key(VK_TAB);
        s.key(VK_TAB);
        ASSERT_EQ(focused_name(s), u"btnExit");
        s.key(VK_RETURN);
        ASSERT_TRUE(wait_form(s, u"FormYesNo"));
        const bool phone
            = std::count(walk.environment.begin(), walk.environment.end(), "TONARO_EDITION=smartphone");
        if (phone)
            s.soft_left(); // "Yes" is a soft key there
        else
            tap_button(s, u"btnYes");
        EXPECT_TRUE(s.wait_ended());
    });
}

}

TEST(StageKeys, EnterAndSpacePressNowOnAPocketPc)
{
    now_answers_enter_and_space({ "pocketpc", { "TONARO_SCREEN=480x640" } });
}

TEST(StageKeys, EnterAndSpacePressNowOnASmartphone)
{
    now_answers_enter_and_space({ "smartphone", { "TONARO_EDITION=smartphone", "TONARO_SCREEN=240x320" } });
}

// One test per screen: each runs in a program folder of its own.
TEST(StageKeys, TheArrowsWalkTheSaveStageAsLaidOutAt480x640) { walk_the_save_stage(walks()[0]); }
TEST(StageKeys, TheArrowsWalkTheSaveStageAsLaidOutAt320x240) { walk_the_save_stage(walks()[1]); }
TEST(StageKeys, TheArrowsWalkTheSaveStageAsLaidOutAt240x240) { walk_the_save_stage(walks()[2]); }
TEST(StageKeys, TheArrowsWalkTheSaveStageAsLaidOutOnASmartphone240x320) { walk_the_save_stage(walks()[3]); }
TEST(StageKeys, TheArrowsWalkTheSaveStageAsLaidOutOnASmartphone176x220) { walk_the_save_stage(walks()[4]); }
