// The pieces under the forms: window hooks, key codes, anchor names,
// automatic controls.

#include "FormTestSupport.h"

#include "pelmo/ui/AutoControls.h"
#include "pelmo/ui/KeyCodes.h"
#include "pelmo/ui/WindowHook.h"

using namespace forms_test;

namespace {

// Log of which procedures saw WM_USER, in call order. Each case clears it after attaching, so it
// holds the path of one message only.
std::vector<std::string> g_calls;

// The class procedure beneath the hooks. It answers WM_USER with 7 and logs "window", so a result
// of 7 with a trailing "window" shows the message passed every hook. Every other message goes to
// the default procedure.
intptr_t plain_proc(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam)
{
    if (message == WM_USER)
        g_calls.push_back("window");
    return message == WM_USER ? 7 : default_window_proc(window, message, wparam, lparam);
}

// A hook that logs its name for WM_USER and returns its fixed answer. It clears call_default only
// when built with handles true, and it notes WM_DESTROY so the second test can see each attached
// hook was told.
struct NamedHook : WindowHook {
    NamedHook(std::string n, bool handles, intptr_t answer)
        : name(std::move(n))
        , handles(handles)
        , answer(answer)
    {
    }
    // Messages other than WM_USER return 0 and leave call_default as the caller set it, so they
    // continue down the chain unchanged.
    intptr_t window_proc(uint32_t message, uintptr_t, intptr_t, bool& call_default) override
    {
        // Checked before the WM_USER filter, so a destroy is noted even though the hook then
        // passes it on.
        if (message == WM_DESTROY)
            saw_destroy = true;
        if (message != WM_USER)
            return 0;
        g_calls.push_back(name);
        // When handles is false, call_default keeps its incoming value, and the next hook or the
        // window's own procedure still runs.
        if (handles)
            call_default = false;
        return answer;
    }
    std::string name;
    bool handles;
    intptr_t answer;
    bool saw_destroy { false };
};

}

// The hook attached last is called first, and both hooks run in every case. If either clears
// call_default, the window procedure is skipped and the last-called hook that handled gives the
// result. In the fourth case the second hook handles and returns 2; the first hook then runs but
// does not handle, so its 1 is dropped and 2 stays.
TEST(WindowHooks, HooksRunLastAttachedFirstAndTheLastOneThatHandledAnswers)
{
    // plain_proc is the class procedure that the hooks are attached over.
    register_class({ u"HookTest", 0, plain_proc });
    const struct {
        const char* name;
        bool first_handles, second_handles;
        intptr_t result;
        std::vector<std::string> calls;
    } cases[] = {
        { "nobody handles: the window's own procedure answers", false, false, 7,
            { "second", "first", "window" } },
        { "the first attached handles", true, false, 1, { "second", "first" } },
        { "both handle: the last one called answers", true, true, 1, { "second", "first" } },
        { "the second attached handles", false, true, 2, { "second", "first" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh window for each case, so the hook count starts at zero every time.
        WindowHandle window = create_window(u"HookTest", u"", WS_POPUP, 0, 0, 10, 10, nullptr);
        NamedHook first("first", c.first_handles, 1), second("second", c.second_handles, 2);
        ASSERT_TRUE(first.attach(window));
        ASSERT_TRUE(second.attach(window));
        // A second attach of the same hook to the same window fails and leaves the count at 2.
        EXPECT_FALSE(second.attach(window));
        EXPECT_EQ(WindowHook::hooks_on(window), 2);
        // Cleared after attaching, so only the WM_USER path is compared.
        g_calls.clear();
        EXPECT_EQ(send_message(window, WM_USER, 0, 0), c.result);
        EXPECT_EQ(g_calls, c.calls);
        // Destroyed while both hooks are still alive; the next test shows that destroying the
        // window detaches every hook.
        destroy_window(window);
    }
}

TEST(WindowHooks, DetachingTheLastHookPutsTheWindowProcedureBackAndDestroyDetachesAll)
{
    register_class({ u"HookTest", 0, plain_proc });
    WindowHandle window = create_window(u"HookTest", u"", WS_POPUP, 0, 0, 10, 10, nullptr);
    {
        NamedHook hook("hook", true, 1);
        hook.attach(window);
        // Attaching a hook replaces the window procedure, so it no longer equals plain_proc.
        EXPECT_NE(get_window_proc(window), &plain_proc);
        // Detaching the only hook restores plain_proc and clears the hook's window handle.
        hook.detach();
        EXPECT_EQ(hook.hwnd(), nullptr);
        EXPECT_EQ(get_window_proc(window), &plain_proc);
    }
    // Neither hook handles anything, so WM_DESTROY reaches both hooks and then the window.
    NamedHook a("a", false, 0), b("b", false, 0);
    a.attach(window);
    b.attach(window);
    // Destroying the window with hooks still attached tells each of them and detaches them, so
    // hooks_on reports 0 for the dead handle.
    destroy_window(window);
    EXPECT_TRUE(a.saw_destroy);
    EXPECT_TRUE(b.saw_destroy);
    EXPECT_EQ(a.hwnd(), nullptr);
    EXPECT_EQ(b.hwnd(), nullptr);
    EXPECT_EQ(WindowHook::hooks_on(window), 0);
}

// Each row maps both ways: virtual key to Key, Key back to the same virtual key, and Key to its
// name. One row names its Key by raw value, which pins that value to 'Q'.
TEST(KeyCodes, NamesAndBothMappings)
{
    const struct {
        uint32_t virtual_key;
        Key key;
        const char16_t* name;
    } cases[] = {
        { 0x08, Key::Backspace, u"Backspace" },
        { 0x09, Key::Tab, u"Tab" },
        { 0x0D, Key::Enter, u"Enter" },
        { 0x10, Key::Shift, u"Shift" },
        { 0x11, Key::Ctrl, u"Ctrl" },
        { 0x12, Key::Alt, u"Alt" },
        { 0x1B, Key::Esc, u"Esc" },
        { 0x20, Key::Space, u"Space" },
        { 0x21, Key::PageUp, u"PageUp" },
        { 0x22, Key::PageDown, u"PageDown" },
        { 0x23, Key::End, u"End" },
        { 0x24, Key::Home, u"Home" },
        { 0x25, Key::Left, u"Left" },
        { 0x26, Key::Up, u"Up" },
        { 0x27, Key::Right, u"Right" },
        { 0x28, Key::Down, u"Down" },
        { 0x2D, Key::Insert, u"Insert" },
        { 0x2E, Key::Del, u"Del" },
        { '0', Key::Digit0, u"0" },
        { '9', Key::Digit9, u"9" },
        { 'A', Key::A, u"A" },
        { 'Q', Key(36), u"Q" },
        { 'Z', Key::Z, u"Z" },
        { 0x5D, Key::ContextMenu, u"ContextMenu" },
        { 0x72, Key::CallMake, u"CALL_MAKE" },
        { 0x73, Key::CallEnd, u"CALL_END" },
    };
    // The trace carries the key's name, so a failing row shows which key broke.
    for (const auto& c : cases) {
        SCOPED_TRACE(to_utf8(c.name));
        EXPECT_EQ(key_from_virtual_key(c.virtual_key), c.key);
        EXPECT_EQ(virtual_key_from_key(c.key), c.virtual_key);
        EXPECT_EQ(key_name(c.key), c.name);
    }
    // Keys no virtual key gives; virtual keys the framework does not know.
    for (auto [key, name] : { std::pair { Key::None, u"None" }, { Key::Star, u"*" }, { Key::Hash, u"#" },
             { Key::Slide, u"SLIDE" }, { Key::SoftLeft, u"SOFT_LEFT" }, { Key::SoftRight, u"SOFT_RIGHT" },
             { Key::VolumeUp, u"VOLUME_UP" }, { Key::VolumeDown, u"VOLUME_DOWN" } }) {
        // These keys have names but no virtual key, so the reverse mapping gives 0.
        EXPECT_EQ(key_name(key), name);
        EXPECT_EQ(virtual_key_from_key(key), 0u);
    }
    // Virtual keys outside the table map to Key::None.
    for (uint32_t unknown : { 0x00u, 0x70u, 0x71u, 0x61u, 0xFFu })
        EXPECT_EQ(key_from_virtual_key(unknown), Key::None) << unknown;
    // A Key value with no entry has an empty name.
    EXPECT_EQ(key_name(Key(65)), u"");
}

// Only exact upper-case names match. Lower case, a trailing space, a prefix or an empty string all
// fall back to MinSide.
TEST(Anchors, NamesMatchAsWholeUpperCaseWords)
{
    EXPECT_EQ(anchor_by_name(u"MIN_SIDE"), Anchor::MinSide);
    EXPECT_EQ(anchor_by_name(u"BOTH_SIDE"), Anchor::BothSide);
    EXPECT_EQ(anchor_by_name(u"MAX_SIDE"), Anchor::MaxSide);
    EXPECT_EQ(anchor_by_name(u"RATIO"), Anchor::Ratio);
    EXPECT_EQ(anchor_by_name(u"CENTER"), Anchor::Center);
    for (const char16_t* other : { u"", u"center", u"RATIO ", u"MAX" })
        EXPECT_EQ(anchor_by_name(other), Anchor::MinSide);
}

namespace {

// An automatic control of the tests that counts its lives.
struct Decoration : Swatch {
    // Logs "made" and "deleted" with the control's name, so the test can check the order in which
    // the form creates and destroys its automatic controls.
    Decoration(Container& owner, std::u16string_view name, std::vector<std::string>& log)
        : Swatch(owner, name)
        , log(log)
    {
        // Uses the constructor's name parameter.
        log.push_back("made " + to_utf8(name));
    }
    // Uses name() here, because only the control's own name is at hand in the destructor.
    ~Decoration() override { log.push_back("deleted " + to_utf8(name())); }
    std::vector<std::string>& log;
};

}

// Creators are looked up by the kind listed in the skin. Controls are made in skin order, deleted
// last first, remade on a skin reload, and destroyed by the form that owns them.
TEST_F(FormsTest, AutomaticControlsOfRegisteredKindsAreMadeInSkinOrderAndOwnedByTheirContainer)
{
    std::vector<std::string> log;
    // The creator lambdas capture log by reference, so log is declared before the form's scope and
    // outlives every Decoration.
    for (const char16_t* kind : { u"Auto.Frame", u"Auto.Panel" }) {
        register_auto_control(kind,
            [&log](Container& owner, std::u16string_view name) -> std::unique_ptr<Control> {
                return std::make_unique<Decoration>(owner, name, log);
            });
    }
    {
        // Building the form makes the automatic controls at once, frame before panel, in skin
        // order.
        TestForm form(nullptr, *skin, u"Decorated");
        EXPECT_EQ(log, (std::vector<std::string> { "made decoFrame", "made decoPanel" }));
        ASSERT_EQ(form.auto_controls().size(), 2u);
        // Decorations never take the focus; the "Auto.Mystery" entry is the
        // application's to make.
        for (const auto& control : form.auto_controls())
            EXPECT_FALSE(control->wants_focus());
        // decoOther's kind, "Auto.Mystery", has no registered creator, so no control of that name
        // exists.
        EXPECT_EQ(form.find_child(u"decoOther"), nullptr);
        // In z-order: the panel (-1) below the frame.
        EXPECT_EQ(form.children().front()->name(), u"decoPanel");
        // The panel is laid out from the skin like any other control.
        EXPECT_EQ(form.find_child(u"decoPanel")->rect(), (Rect { 30, 0, 50, 20 }));

        // A skin reload makes them anew.
        log.clear();
        // The reload deletes the old pair, panel first, then makes a new frame and panel in skin
        // order, leaving two children.
        skin->reload(skin->skin_path(), Size { 240, 320 });
        EXPECT_EQ(log,
            (std::vector<std::string> { "deleted decoPanel", "deleted decoFrame", "made decoFrame",
                "made decoPanel" }));
        EXPECT_EQ(form.children().size(), 2u);
        // Cleared so that only the deletions done by the form's destructor are compared below.
        log.clear();
    }
    // The form deletes them, last first.
    EXPECT_EQ(log, (std::vector<std::string> { "deleted decoPanel", "deleted decoFrame" }));
    // Registering nullptr removes the creator, and the check below confirms that "Auto.Frame" has
    // none left after the test.
    register_auto_control(u"Auto.Frame", nullptr);
    register_auto_control(u"Auto.Panel", nullptr);
    EXPECT_FALSE(auto_control_creator(u"Auto.Frame"));
}
