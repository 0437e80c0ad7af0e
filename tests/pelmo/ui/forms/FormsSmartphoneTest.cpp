// Forms on the smartphone edition (TONARO_EDITION=smartphone, 240 x 320):
// keys come straight from the key messages, the size without buttons, the
// placement example of a 240 x 320 phone, the menu manager's kind.

#include "FormTestSupport.h"

#include "pelmo/system/DeviceFacts.h"
#include "pelmo/ui/MenuManager.h"

using namespace forms_test;

TEST_F(FormsTest, ThisProgramRunsTheSmartphoneEdition)
{
    ASSERT_TRUE(is_smartphone());
    EXPECT_TRUE(has_new_shell());
    EXPECT_EQ(menu_manager_kind(), MenuManagerKind::Smartphone);
}

TEST_F(FormsTest, KeysAndCharactersReachTheFormSeparately)
{
    TestForm form(nullptr, *skin, u"Keys");
    Swatch red(form, u"kRed"), green(form, u"kGreen"), blue(form, u"kBlue");
    Script script;
    script
        .then([&] {
            EXPECT_EQ(form.focused(), &green);
            press_key(VK_DOWN);
        })
        .then([&] {
            EXPECT_EQ(form.keys, (std::vector<std::string> { "Down+" }));
            EXPECT_EQ(form.focused(), &blue);
            press_key(VK_DOWN);
            press_key(VK_DOWN);
        })
        .then([&] {
            // Red (3) to green (1): wrapped, not handled.
            EXPECT_EQ(form.keys, (std::vector<std::string> { "Down+", "Down+", "Down-" }));
            EXPECT_EQ(form.focused(), &green);
            form.keys.clear();
            inject_key('A', true);
            inject_text(u"a");
            inject_key('A', false);
            press_key(VK_RETURN);
        })
        .then([&] {
            // The key and its character each on their own; Enter types no text.
            EXPECT_EQ(form.keys, (std::vector<std::string> { "A-", "Enter-" }));
            EXPECT_EQ(form.texts, (std::vector<std::string> { "a-" }));
            EXPECT_EQ(green.events.back(), "key Enter");
            form.close();
        })
        .run(form);
    EXPECT_TRUE(script.finished());
}

TEST_F(FormsTest, APhoneCentresTheFormByItsSizeWithoutButtons)
{
    // 240 x 320: work area 0,27 240x266; required 200 x 100.
    TestForm centred(nullptr, *skin, u"Mode1");
    EXPECT_EQ(centred.skin_size(), (Size { 200, 100 }));
    EXPECT_EQ(get_window_rect(centred.window()), (Rect { 20, 110, 220, 210 }));
    TestForm bottom(nullptr, *skin, u"Mode5");
    EXPECT_EQ(get_window_rect(bottom.window()), (Rect { 40, 193, 240, 293 }));
    // 480 x 640: a 54-pixel top margin.
    change_screen_size({ 480, 640 });
    TestForm large(nullptr, *skin, u"Mode1");
    EXPECT_EQ(get_window_rect(large.window()), (Rect { 140, 270, 340, 370 }));
    change_screen_size({ 240, 320 });
    drain();
}

namespace {

struct NativeField : Swatch {
    using Swatch::Swatch;
    bool on_form_activated() override
    {
        ++activations;
        return true;
    }
    int activations { 0 };
};

}

TEST_F(FormsTest, AFocusedControlWithAWindowOfItsOwnTakesTheActivation)
{
    TestForm form(nullptr, *skin, u"Keys");
    NativeField field(form, u"kGreen");
    Swatch red(form, u"kRed");
    Script script;
    script
        .then([&] {
            EXPECT_EQ(form.focused(), &field);
            // Another window comes and goes: the form is activated again.
            std::unique_ptr<TestForm> other = std::make_unique<TestForm>(&form, *skin, u"Inner");
            other.reset();
        })
        .then([&] {
            EXPECT_GE(field.activations, 1);
            // The control kept the platform focus away from the form window.
            EXPECT_NE(get_focus(), form.window());
            form.close();
        })
        .run(form);
    EXPECT_TRUE(script.finished());
}
