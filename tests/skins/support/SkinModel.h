#pragma once
// A skin form as the program's controls see it: every property each
// control reads (the common ones, its kind's, the panel sections and the
// scroll bar kinds behind them), read through pelmo::Properties exactly as
// the controls do, into a tree the checks and the stand-in painter use.
//
// A control or kind that the skin lacks ends the process through the
// fatal error report, as in the program; run the reader where that is
// caught. Everything else that is missing or wrong is listed in
// `problems`.

#include "skins/support/AppForms.h"

#include "pelmo/skin/Font.h"
#include "pelmo/skin/Picture.h"
#include "pelmo/skin/Properties.h"
#include "pelmo/skin/SkinColor.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace skin_check {

using pelmo::platform::Point;
using pelmo::platform::Rect;
using pelmo::platform::Size;

struct Look {
    pelmo::Picture picture;
    pelmo::Font font;
    std::optional<pelmo::SkinColor> colour;
};

struct Control;

struct ScrollBar {
    std::u16string kind;
    bool vertical { true };
    int min_size { 0 }, max_size { 0 };
    pelmo::Picture background;
    // "Min", "Max", "Space", "Track": the part buttons' looks.
    std::map<std::u16string, std::map<std::u16string, Look>> parts;
};

struct Control {
    std::u16string section; // what the control reads under: its container's name, or "" for a kind
    std::u16string name;
    Kind kind { Kind::Button };
    bool automatic { false };
    bool wants_focus { true };
    Rect rect; // form coordinates, at the skin's scale
    int z_order { 0 };
    Point border_min, border_max;
    int h_align { 1 }, v_align { 1 };
    bool wrap { false }, ellipsis { false };
    std::u16string text, checked_text; // translated by the loaded language
    std::u16string action;
    bool drawn { true }; // painted on this device edition
    std::map<std::u16string, Look> looks;
    std::map<std::u16string, pelmo::Picture> pictures;
    std::map<std::u16string, int> ints; // integers the skin gives (scaled where geometry)

    // Panels: the section and its controls (form coordinates too).
    std::u16string template_name;
    Size template_size;
    pelmo::Picture background;
    std::vector<Control> children;

    // The file list's scroll bars.
    std::optional<ScrollBar> vertical_bar, horizontal_bar;

    const Control* find(std::u16string_view child) const;
};

struct Form {
    std::u16string name;
    Size size;
    pelmo::Picture background;
    int start_position { 0 };
    std::vector<Control> controls;
    const Control* find(std::u16string_view control) const;
};

class ModelReader {
public:
    ModelReader(pelmo::Properties& properties, bool smartphone)
        : m_properties(properties)
        , m_smartphone(smartphone)
    {
    }

    // The form and everything in it: its automatic controls and the named
    // controls of `section`.
    Form read_form(const Section& section);

    const std::vector<std::string>& problems() const { return m_problems; }

private:
    Control read_control(const std::u16string& section, const std::u16string& name, Kind kind, bool automatic,
        bool wants_focus, Point origin);
    void read_common(Control& c, Point origin);
    void read_button_properties(Control& c);
    void read_button(Control& c);
    void read_label(Control& c);
    void read_panel(Control& c);
    void read_file_list(Control& c);
    ScrollBar read_scroll_bar(const std::u16string& kind, bool vertical_expected);
    std::map<std::u16string, Look> read_button_looks(const std::u16string& section,
        const std::u16string& name, const std::u16string& prefix);
    Look read_look(const std::u16string& section, const std::u16string& name, const std::u16string& look);
    void read_autos(const std::u16string& section, Point origin, std::vector<Control>& into);

    void problem(const Control& c, const std::string& what);
    void require_look(const Control& c, const std::u16string& look_name, bool needs_picture);
    void require_picture(const Control& c, const pelmo::Picture& picture, const std::string& property);

    pelmo::Properties& m_properties;
    bool m_smartphone;
    std::vector<std::string> m_problems;
};

// Whether a button with this action is painted, by the factory's table.
bool button_is_drawn(std::u16string_view action, bool smartphone, bool wants_focus);
bool check_box_is_drawn(std::u16string_view action, bool smartphone, bool wants_focus);

std::string narrow(std::u16string_view text);

}
