// formdemo: the forms of the forms test skin on the emulated screen, to try
// forms, the pen, keys, focus, nested modal forms and screen rotation by
// hand.
//
//   formdemo [SKIN]        (default: skins/forms/forms.skin beside formdemo)
//
// Board: tap a swatch or press Enter on the focused one (arrows and Tab move
// the focus). Red opens a dialog, which opens an inner dialog; green cycles
// its colour; blue rotates the screen (also F9). Esc or the close box closes
// the running form; closing the board ends the program.

#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include "pelmo/platform/draw/Drawing.h"
#include "pelmo/platform/window/DisplaySettings.h"
#include "pelmo/platform/window/Screen.h"
#include "pelmo/skin/Properties.h"
#include "pelmo/system/DeviceFacts.h"
#include "pelmo/system/Log.h"
#include "pelmo/system/Paths.h"
#include "pelmo/system/Text.h"
#include "pelmo/ui/Application.h"
#include "pelmo/ui/Form.h"

using namespace pelmo;
using namespace pelmo::platform;

namespace {

// A swatch that is pressed with the pen or Enter and clicks on release.
class DemoSwatch : public Control {
public:
    DemoSwatch(Container& owner, std::u16string_view name)
        : Control(owner, name)
    {
        read_fill();
    }

    void paint(DeviceContext& dc, const Rect& dirty) override
    {
        Color shown = pressed() ? rgb(red_of(m_fill) / 2, green_of(m_fill) / 2, blue_of(m_fill) / 2) : m_fill;
        fill_rect(dc, rect(), shown);
        if (is_focused()) {
            // A ring inside the edge, as the default skin shows the focus.
            Rect r = rect();
            constexpr Color ring = rgb(255, 122, 26);
            fill_rect(dc, { r.left, r.top, r.right, r.top + 2 }, ring);
            fill_rect(dc, { r.left, r.bottom - 2, r.right, r.bottom }, ring);
            fill_rect(dc, { r.left, r.top, r.left + 2, r.bottom }, ring);
            fill_rect(dc, { r.right - 2, r.top, r.right, r.bottom }, ring);
        }
        Control::paint(dc, dirty);
    }
    void reload() override
    {
        Control::reload();
        read_fill();
    }
    void set_fill(Color fill)
    {
        m_fill = fill;
        invalidate();
    }
    Color fill() const { return m_fill; }

    void on_primary_down(Point, bool) override { set_pressed(m_key, true); }
    void on_primary_up(Point point, bool) override
    {
        set_pressed(m_key, false);
        if (contains_point(point))
            clicked(*this);
    }
    bool on_keydown(Key key) override
    {
        if (key != Key::Enter)
            return false;
        set_pressed(true, m_pointer);
        return true;
    }
    bool on_keyup(Key key) override
    {
        if (key != Key::Enter || !m_key)
            return false;
        set_pressed(false, m_pointer);
        clicked(*this);
        return true;
    }
    void on_focus_lost(Control* next) override
    {
        set_pressed(false, m_pointer);
        Control::on_focus_lost(next);
    }

private:
    bool pressed() const { return m_key || m_pointer; }
    void set_pressed(bool key, bool pointer)
    {
        if (key == m_key && pointer == m_pointer)
            return;
        m_key = key;
        m_pointer = pointer;
        invalidate();
    }
    void read_fill()
    {
        SkinColor c = read_color(u"Fill", SkinColor { 90, 100, 110 });
        m_fill = rgb(c.red, c.green, c.blue);
    }

    Color m_fill {};
    bool m_key { false };
    bool m_pointer { false };
};

// A form whose Esc closes it; the screen resolution command reloads the skin.
class DemoForm : public Form {
public:
    DemoForm(Form* parent, Properties& skin, std::u16string_view name, std::u16string_view title)
        : Form(parent, skin, name)
    {
        set_title(title);
    }
    bool on_keydown(Key key) override
    {
        if (Form::on_keydown(key))
            return true;
        if (key != Key::Esc)
            return false;
        close();
        return true;
    }
    bool command(std::u16string_view name) override
    {
        if (name != u"#ScreenResolution#")
            return Form::command(name);
        Size screen = screen_pixels();
        properties().reload(properties().skin_path(), screen);
        return true;
    }
};

class InnerForm : public DemoForm {
public:
    InnerForm(Form* parent, Properties& skin)
        : DemoForm(parent, skin, u"Inner", u"Inner dialog")
    {
    }
    bool clicked(Control& sender) override
    {
        if (&sender == &m_swatch)
            close();
        return true;
    }

private:
    DemoSwatch m_swatch { *this, u"swInner" };
};

class DialogForm : public DemoForm {
public:
    DialogForm(Form* parent, Properties& skin)
        : DemoForm(parent, skin, u"Dialog", u"Dialog")
    {
    }
    bool clicked(Control& sender) override
    {
        if (&sender == &m_swatch) {
            InnerForm inner(this, properties());
            inner.do_modal();
        }
        return true;
    }

private:
    DemoSwatch m_swatch { *this, u"swDialog" };
};

class BoardForm : public DemoForm {
public:
    explicit BoardForm(Properties& skin)
        : DemoForm(nullptr, skin, u"Board", u"formdemo")
    {
    }
    bool clicked(Control& sender) override
    {
        if (&sender == &m_red) {
            DialogForm dialog(this, properties());
            dialog.do_modal();
        } else if (&sender == &m_green) {
            static constexpr std::array<Color, 4> colours { rgb(0, 255, 0), rgb(53, 196, 106),
                rgb(255, 122, 26), rgb(242, 245, 247) };
            m_next_colour = (m_next_colour + 1) % colours.size();
            m_green.set_fill(colours[m_next_colour]);
        } else if (&sender == &m_blue) {
            rotate_screen();
        }
        return true;
    }

private:
    DemoSwatch m_red { *this, u"swRed" };
    DemoSwatch m_green { *this, u"swGreen" };
    DemoSwatch m_blue { *this, u"swBlue" };
    DemoSwatch m_under { *this, u"swUnder" };
    DemoSwatch m_over { *this, u"swOver" };
    DemoSwatch m_twin_a { *this, u"swTwinA" };
    DemoSwatch m_twin_b { *this, u"swTwinB" };
    DemoSwatch m_hand { *this, u"swHand" };
    DemoSwatch m_gone { *this, u"swGone" };
    size_t m_next_colour { 0 };
};

}

int main(int argc, char** argv)
{
    std::u16string skin_path
        = argc > 1 ? device_path(argv[1]) : std::u16string(u"%app_path%/skins/forms/forms.skin");
    Application app(nullptr);
    ScreenSize screen = screen_size();
    Properties skin(skin_path, { screen.width, screen.height });
    if (!skin.check_version(u"", { screen.width, screen.height })) {
        std::fprintf(stderr, "formdemo: %s is no skin for this screen\n", to_utf8(expand(skin_path)).c_str());
        return 1;
    }
    BoardForm board(skin);
    board.do_modal();
    return 0;
}
