/*
 * Reads one skin form into the Form and Control tree through pelmo::Properties and collects each
 * missing or wrong property as a text line in m_problems. read_form reads the form's own size and
 * background, then its automatic and named controls. read_control fills the common part with
 * read_common and hands over to the reader for the control's kind. Panels and file lists recurse
 * through read_autos, read_control and read_scroll_bar. Each container passes its top-left corner
 * down as origin, so every rect ends in form coordinates, and whether a button is drawn depends on
 * the device edition given to the reader.
 */
#include "skins/support/SkinModel.h"

#include "pelmo/system/Text.h"

namespace skin_check {

namespace {

// Default handed to get_color: a result that differs from it means the skin gives the colour,
// which read_look and read_label then store in the optional.
constexpr pelmo::SkinColor absent_colour { 1, 2, 3, 77 };
// Default for properties the skin must not set: any other value back from get_int means the skin
// names the property.
constexpr int forbidden_sentinel = 199901;

// The six button states; read_button_looks reads each one, alone or behind the "Checked" prefix.
const std::u16string button_look_names[]
    = { u"Normal", u"NormalFocus", u"Pressed", u"Highlighted", u"HighlightedFocus", u"Disabled" };
// Every edit look the Edit case reads; four of them are required there.
const std::u16string edit_look_names[] = { u"Normal", u"NormalFocused", u"Highlighted", u"HighlightedFocused",
    u"Disabled", u"Readonly", u"Selection", u"SelectionFocused" };
// The empty name is listed so that a control without AnchorX or AnchorY passes read_common's
// check.
const std::u16string anchor_names[] = { u"", u"MIN_SIDE", u"BOTH_SIDE", u"MAX_SIDE", u"RATIO", u"CENTER" };
// The index in these arrays is the alignment value: 0 left or top, 1 centre, 2 right or bottom, as
// the painter uses them.
const std::u16string h_names[] = { u"LEFT", u"CENTER", u"RIGHT" };
const std::u16string v_names[] = { u"TOP", u"VCENTER", u"BOTTOM" };

// Maps an alignment name to its index in names. An absent name gives fallback, which is 1 (the
// centre) in every caller here; "RIGHT" against h_names gives 2.
int alignment(std::u16string_view text, const std::u16string (&names)[3], int fallback)
{
    if (text.empty())
        return fallback;
    for (int i = 0; i < 3; ++i)
        if (names[i] == text)
            return i;
    return 0; // an unknown name falls back to LEFT / TOP
}

// Shifts a control's Position by its container's origin.
Point offset(Point a, Point b) { return { a.x + b.x, a.y + b.y }; }

}

// Turns UTF-16 names and values into UTF-8 for the problem lines.
std::string narrow(std::u16string_view text) { return pelmo::to_utf8(text); }

// Linear search of the panel's children by name; the first match wins and nullptr means none.
const Control* Control::find(std::u16string_view child) const
{
    for (const Control& c : children)
        if (c.name == child)
            return &c;
    return nullptr;
}

// Same search over the form's top-level controls; panel children are not searched here.
const Control* Form::find(std::u16string_view control) const
{
    for (const Control& c : controls)
        if (c.name == control)
            return &c;
    return nullptr;
}

// Caption, system menu and the eight border and corner actions are never painted. On desktops
// every other action is painted except BUTTON_OK and BUTTON_SIMPLE_OK. On smartphones
// BUTTON_NO_MENU is painted, the seven soft actions are not, and any other action is painted only
// when the button does not want the focus; for instance action "" with wants_focus true gives
// false.
bool button_is_drawn(std::u16string_view action, bool smartphone, bool wants_focus)
{
    if (action == u"CAPTION" || action == u"BUTTON_SYSMENU")
        return false;
    static const std::u16string borders[]
        = { u"BORDER_LEFT", u"BORDER_RIGHT", u"BORDER_BOTTOM", u"BORDER_TOP", u"CORNER_BOTTOM_LEFT",
              u"CORNER_BOTTOM_RIGHT", u"CORNER_TOP_LEFT", u"CORNER_TOP_RIGHT" };
    for (const auto& b : borders)
        if (action == b)
            return false;
    if (smartphone) {
        if (action == u"BUTTON_NO_MENU")
            return true;
        static const std::u16string soft[] = { u"BUTTON_CLOSE", u"BUTTON_OK", u"BUTTON_CANCEL", u"BUTTON_YES",
            u"BUTTON_SIMPLE_OK", u"BUTTON_MINIMIZE", u"BUTTON_MAXIMIZE" };
        for (const auto& s : soft)
            if (action == s)
                return false;
        // NOTHING and unknown codes: an ordinary button that wants the
        // focus becomes a soft-key item.
        return !wants_focus;
    }
    return action != u"BUTTON_OK" && action != u"BUTTON_SIMPLE_OK";
}

// On smartphones a check box is painted only when it does not want the focus, unless its action is
// BUTTON_NO_MENU; on desktops it is always painted.
bool check_box_is_drawn(std::u16string_view action, bool smartphone, bool wants_focus)
{
    if (smartphone && action != u"BUTTON_NO_MENU")
        return !wants_focus;
    return true;
}

// Each line reads "section/name: what"; a scroll bar kind or part has an empty section, so its
// line starts with "/".
void ModelReader::problem(const Control& c, const std::string& what)
{
    m_problems.push_back(narrow(c.section) + "/" + narrow(c.name) + ": " + what);
}

// Reports at most one problem per picture: an empty picture means the skin names none; a named one
// that is not loaded gets the second message.
void ModelReader::require_picture(const Control& c, const pelmo::Picture& picture,
    const std::string& property)
{
    if (picture.is_empty())
        problem(c, "no picture \"" + property + "\"");
    else if (!picture.is_loaded())
        problem(c, "picture \"" + property + "\" did not load");
}

// A missing look ends the check at once; otherwise the picture (only when needs_picture), the font
// and the colour are checked separately, so one look can add up to three problems.
void ModelReader::require_look(const Control& c, const std::u16string& look_name, bool needs_picture)
{
    auto it = c.looks.find(look_name);
    const std::string name = narrow(look_name);
    if (it == c.looks.end()) {
        problem(c, "no look \"" + name + "\"");
        return;
    }
    if (needs_picture)
        require_picture(c, it->second.picture, name);
    if (it->second.font.is_empty())
        problem(c, "no font in look \"" + name + "\"");
    if (!it->second.colour)
        problem(c, "no colour in look \"" + name + "\"");
}

// Each part defaults to empty, so the Look shows only what the skin gives: an empty picture or
// font means absent, and colour stays unset unless get_color returned something other than
// absent_colour.
Look ModelReader::read_look(const std::u16string& section, const std::u16string& name,
    const std::u16string& look)
{
    Look l;
    l.picture = m_properties.get_picture(section, name, look, pelmo::Picture());
    l.font = m_properties.get_font(section, name, look, pelmo::Font());
    pelmo::SkinColor colour = m_properties.get_color(section, name, look, absent_colour);
    if (colour != absent_colour)
        l.colour = colour;
    // A picture that is named but did not load draws nothing.
    return l;
}

// Returns six entries keyed by prefix plus state, for example "CheckedPressed" for the prefix
// "Checked".
std::map<std::u16string, Look> ModelReader::read_button_looks(const std::u16string& section,
    const std::u16string& name, const std::u16string& prefix)
{
    std::map<std::u16string, Look> looks;
    for (const std::u16string& look : button_look_names)
        looks[prefix + look] = read_look(section, name, prefix + look);
    return looks;
}

// Reads what every control kind reads and fills rect and z_order. Cursor and TabOrder are looked
// up and their values dropped, so the lookups match the controls' own. Example: origin (10, 20),
// Position (5, 5) and Size (100, 30) give a rect at (15, 25) of 100 x 30.
void ModelReader::read_common(Control& c, Point origin)
{
    const auto& s = c.section;
    const auto& n = c.name;
    m_properties.get_cursor(s, n, u"Cursor", pelmo::SystemCursor::None);
    for (const char16_t* axis : { u"AnchorX", u"AnchorY" }) {
        std::u16string anchor = m_properties.get_text(s, n, axis, u"");
        bool known = false;
        // Compared against every name, including the empty one that stands for an absent anchor.
        for (const auto& a : anchor_names)
            known = known || a == anchor;
        if (!known)
            problem(c, narrow(axis) + " \"" + narrow(anchor) + "\" is no anchor");
    }
    // Focus is optional, but a named one must load.
    pelmo::Picture focus = m_properties.get_picture(s, n, u"Focus", pelmo::Picture());
    if (!focus.is_empty())
        require_picture(c, focus, "Focus");
    m_properties.get_int(s, n, u"TabOrder", 0);
    Point position = m_properties.get_point(s, n, u"Position", { 0, 0 });
    Point size = m_properties.get_point(s, n, u"Size", { 0, 0 });
    // These states belong to the program; any skin value for them is reported, whatever it is.
    for (const char16_t* forbidden : { u"Visible", u"Enabled", u"Gestures", u"WantFocus" }) {
        if (m_properties.get_int(s, n, forbidden, forbidden_sentinel) != forbidden_sentinel)
            problem(c, "sets \"" + narrow(forbidden) + "\", which only the program may set");
    }
    c.z_order = m_properties.get_int(s, n, u"ZOrder", 0);
    Point at = offset(origin, position);
    // The rect is built before the size check, so a negative size still yields a rect and the
    // problem is only listed.
    c.rect = Rect::from_size(at, { size.x, size.y });
    if (size.x < 0 || size.y < 0)
        problem(c, "negative size");
}

// Reads the text, alignment, action, borders and looks shared by buttons, check boxes, pictures
// and scroll bar parts, and sets drawn. BorderMax defaults to BorderMin, and both alignments
// default to the centre.
void ModelReader::read_button_properties(Control& c)
{
    const auto& s = c.section;
    const auto& n = c.name;
    c.border_min = m_properties.get_point(s, n, u"BorderMin", { 0, 0 });
    c.border_max = m_properties.get_point(s, n, u"BorderMax", c.border_min);
    c.looks = read_button_looks(s, n, u"");
    c.text = m_properties.get_text(s, n, u"Text", u"");
    c.h_align = alignment(m_properties.get_text(s, n, u"HAlignment", u""), h_names, 1);
    c.v_align = alignment(m_properties.get_text(s, n, u"VAlignment", u""), v_names, 1);
    c.action = m_properties.get_text(s, n, u"Action", u"");
    // A check box adds six Checked looks; their keys never clash with the plain ones, so insert
    // keeps both sets. Checked is looked up only so the lookup matches, and its value is dropped.
    if (c.kind == Kind::CheckBox) {
        m_properties.get_int(s, n, u"Checked", 0);
        auto checked = read_button_looks(s, n, u"Checked");
        c.looks.insert(checked.begin(), checked.end());
        c.checked_text = m_properties.get_text(s, n, u"CheckedText", u"");
        // Without CheckedText the check box shows the same text in both states.
        if (c.checked_text.empty())
            c.checked_text = c.text;
        c.drawn = check_box_is_drawn(c.action, m_smartphone, c.wants_focus);
    } else {
        // An automatic button is judged as one that does not want the focus.
        c.drawn = button_is_drawn(c.action, m_smartphone, c.wants_focus && !c.automatic);
    }
}

// Reads a button, check box or picture. A picture control is checked only for its one picture and
// returns before any drawn-dependent check; the Picture alignments replace the text alignments
// read just before, and paint_picture places the picture by them.
void ModelReader::read_button(Control& c)
{
    const auto& s = c.section;
    const auto& n = c.name;
    read_button_properties(c);
    if (c.kind == Kind::Picture) {
        c.pictures[u"Picture"] = m_properties.get_picture(s, n, u"Picture", pelmo::Picture());
        c.h_align = alignment(m_properties.get_text(s, n, u"PictureHAlignment", u""), h_names, 1);
        c.v_align = alignment(m_properties.get_text(s, n, u"PictureVAlignment", u""), v_names, 1);
        require_picture(c, c.pictures[u"Picture"], "Picture");
        return;
    }
    // A button that is not painted on this edition needs neither a size nor whole looks.
    if (!c.drawn)
        return;
    if (c.rect.is_empty())
        problem(c, "drawn on this device but has no size");
    // Normal is what the others fall back on; every look given must be whole.
    for (const auto& [name, look] : c.looks) {
        // A look that gives only a font, or nothing, is left unchecked; CheckedNormal is present
        // only for check boxes.
        if (name == u"Normal" || name == u"CheckedNormal" || !look.picture.is_empty() || look.colour)
            require_look(c, name, true);
    }
}

// Reads one Normal look plus a bare Disabled colour, stored as the colour of a Disabled look made
// for it. AutoSize goes into ints; Wrap and Ellipsis become flags the painter uses.
void ModelReader::read_label(Control& c)
{
    const auto& s = c.section;
    const auto& n = c.name;
    c.border_min = m_properties.get_point(s, n, u"BorderMin", { 0, 0 });
    c.border_max = m_properties.get_point(s, n, u"BorderMax", c.border_min);
    c.looks[u"Normal"] = read_look(s, n, u"Normal");
    pelmo::SkinColor disabled = m_properties.get_color(s, n, u"Disabled", absent_colour);
    if (disabled != absent_colour)
        c.looks[u"Disabled"].colour = disabled;
    c.h_align = alignment(m_properties.get_text(s, n, u"HAlignment", u""), h_names, 1);
    c.v_align = alignment(m_properties.get_text(s, n, u"VAlignment", u""), v_names, 1);
    c.wrap = m_properties.get_int(s, n, u"Wrap", 0) != 0;
    c.ints[u"AutoSize"] = m_properties.get_int(s, n, u"AutoSize", 0);
    c.ellipsis = m_properties.get_int(s, n, u"Ellipsis", 0) != 0;
    c.text = m_properties.get_text(s, n, u"Text", u"");
    const Look& normal = c.looks[u"Normal"];
    // The label's picture is optional but must load when named.
    if (!normal.picture.is_empty())
        require_picture(c, normal.picture, "Normal");
    // A frame that shows no text (a card behind others) needs no font.
    if (c.text.empty() && c.automatic)
        return;
    // Named labels need font and colour even with empty text, since paint_label takes a label's
    // text from StandIn::texts when one is given there.
    if (normal.font.is_empty())
        problem(c, "no font \"Normal\"");
    if (!normal.colour)
        problem(c, "no colour \"Normal\"");
}

// Reads the automatic controls a section declares, by index from 0 to auto_control_count - 1,
// appending them to into in that order. Only unknown types are skipped.
void ModelReader::read_autos(const std::u16string& section, Point origin, std::vector<Control>& into)
{
    const uint32_t count = m_properties.auto_control_count(section);
    for (uint32_t i = 0; i < count; ++i) {
        auto [name, type] = m_properties.auto_control(section, i);
        // A kind pelmo does not make: the program makes the check box itself
        // (the save stage's fade-out box), and it takes the focus as the
        // program's named controls do.
        if (type == u"Auto.CheckBox") {
            into.push_back(read_control(section, name, Kind::CheckBox, false, true, origin));
            continue;
        }
        // MenuMain is no automatic type, so here it marks an unknown type.
        Kind kind = type == u"Auto.Button" ? Kind::Button
            : type == u"Auto.Frame"        ? Kind::Label
            : type == u"Auto.Picture"      ? Kind::Picture
            : type == u"Auto.Panel"        ? Kind::Panel
            : type == u"Auto.Waveform"     ? Kind::Waveform
                                           : Kind::MenuMain;
        if (kind == Kind::MenuMain) {
            // Reported directly, since there is no Control to pass to problem.
            m_problems.push_back(
                narrow(section) + "/" + narrow(name) + ": unknown automatic control type " + narrow(type));
            continue;
        }
        // Automatic controls never take the focus.
        into.push_back(read_control(section, name, kind, true, false, origin));
    }
}

// Also runs for file lists, which need only FormTemplate and Background and stop at the kind
// check. A panel's children are read under its template section at the panel's top-left corner, so
// they end in form coordinates: first the template's automatic controls, then the named controls
// of every panel section whose name equals the panel's.
void ModelReader::read_panel(Control& c)
{
    const auto& s = c.section;
    const auto& n = c.name;
    c.template_name = m_properties.get_text(s, n, u"FormTemplate", u"");
    c.background = m_properties.get_picture(s, n, u"Background", pelmo::Picture());
    m_properties.get_picture(s, n, u"BackgroundFocus", pelmo::Picture());
    if (c.kind != Kind::Panel)
        return;
    if (c.template_name.empty()) {
        problem(c, "no \"FormTemplate\"");
        return;
    }
    const std::u16string& t = c.template_name;
    Point size = m_properties.get_form_point(t, u"Size", { 0, 0 });
    // On smartphones SizeNoButtons wins when given, falling back to Size, as in read_form.
    if (m_smartphone)
        size = m_properties.get_form_point(t, u"SizeNoButtons", size);
    c.template_size = { size.x, size.y };
    pelmo::Picture background = m_properties.get_form_picture(t, u"Background", pelmo::Picture());
    // The template's background, when named, replaces the panel's own.
    if (!background.is_empty())
        c.background = background;
    m_properties.get_form_picture(t, u"BackgroundFocus", pelmo::Picture());
    // Example: a 200 x 100 section in a 200 x 120 panel is reported; the children are still read.
    if (size.x != c.rect.width() || size.y != c.rect.height())
        problem(c,
            "its section " + narrow(t) + " is " + std::to_string(size.x) + " x " + std::to_string(size.y)
                + ", the panel " + std::to_string(c.rect.width()) + " x " + std::to_string(c.rect.height())
                + " (its controls would move)");
    const Point origin { c.rect.left, c.rect.top };
    read_autos(t, origin, c.children);
    for (const Section& section : panel_sections()) {
        if (section.name != c.name)
            continue;
        for (const NamedControl& nc : section.controls)
            c.children.push_back(read_control(t, nc.name, nc.kind, false, !nc.no_focus, origin));
    }
}

// Reads a scroll bar kind, whose properties sit under the empty section with the kind as name. The
// Control holder carries those names so read_common and problem can be used; its rect is dropped,
// as are FormTemplate and BackgroundFocus.
ScrollBar ModelReader::read_scroll_bar(const std::u16string& kind, bool vertical_expected)
{
    ScrollBar bar;
    bar.kind = kind;
    Control holder;
    holder.section = u"";
    holder.name = kind;
    read_common(holder, { 0, 0 });
    m_properties.get_text(u"", kind, u"FormTemplate", u"");
    bar.background = m_properties.get_picture(u"", kind, u"Background", pelmo::Picture());
    m_properties.get_picture(u"", kind, u"BackgroundFocus", pelmo::Picture());
    bar.vertical = m_properties.get_int(u"", kind, u"Vertical", 0) != 0;
    if (bar.vertical != vertical_expected)
        problem(holder, vertical_expected ? "is not vertical" : "is vertical");
    bar.min_size = m_properties.get_scaled_int(u"", kind, u"MinButtonSize", 0);
    bar.max_size = m_properties.get_scaled_int(u"", kind, u"MaxButtonSize", 0);
    for (const char16_t* forbidden : { u"Min", u"Max", u"Page" }) {
        if (m_properties.get_int(u"", kind, forbidden, forbidden_sentinel) != forbidden_sentinel)
            problem(holder, "sets \"" + narrow(forbidden) + "\", which only the program may set");
    }
    // Each Kind property names another kind, read as a button whose looks become the part's entry
    // in parts under Min, Max, Space or Track.
    const std::pair<const char16_t*, const char16_t*> parts[] = { { u"KindMin", u"Min" },
        { u"KindMax", u"Max" }, { u"KindSpace", u"Space" }, { u"KindTrack", u"Track" } };
    for (auto [property, part] : parts) {
        std::u16string part_kind = m_properties.get_text(u"", kind, property, u"");
        Control button;
        button.section = u"";
        button.name = part_kind;
        button.kind = Kind::Button;
        // Parts are laid out by the bar: their looks matter, not a size.
        read_common(button, { 0, 0 });
        read_button_properties(button);
        bar.parts[part] = button.looks;
    }
    for (const char16_t* part : { u"Space", u"Track" }) {
        // operator[] inserts an empty Look when a part has no Normal, so that case is reported as
        // a missing picture too. Space and Track are the parts paint_file_list draws.
        const Look& normal = bar.parts[part][u"Normal"];
        if (normal.picture.is_empty() || !normal.picture.is_loaded())
            problem(holder, "its " + narrow(part) + " part has no loaded picture");
    }
    return bar;
}

// Runs read_panel first, which stops after Background for this kind, then reads scroll area, grid
// and file list properties, then checks them. ScrollHeight defaults to ScrollWidth and ItemHeight
// to 40 scaled; ScrollBorderMax is read and dropped.
void ModelReader::read_file_list(Control& c)
{
    const auto& s = c.section;
    const auto& n = c.name;
    read_panel(c);
    // Scroll area.
    std::u16string vertical = m_properties.get_text(s, n, u"KindScroll", u"");
    std::u16string horizontal = m_properties.get_text(s, n, u"KindHScroll", u"");
    c.ints[u"ScrollWidth"] = m_properties.get_scaled_int(s, n, u"ScrollWidth", 0);
    c.ints[u"ScrollHeight"] = m_properties.get_scaled_int(s, n, u"ScrollHeight", c.ints[u"ScrollWidth"]);
    c.border_min = m_properties.get_point(s, n, u"BorderMin", { 0, 0 });
    c.border_max = m_properties.get_point(s, n, u"BorderMax", c.border_min);
    Point scroll_min = m_properties.get_point(s, n, u"ScrollBorderMin", { 0, 0 });
    m_properties.get_point(s, n, u"ScrollBorderMax", scroll_min);
    // Grid.
    c.ints[u"ItemHeight"] = m_properties.get_scaled_int(s, n, u"ItemHeight", 40);
    for (const char16_t* look :
        { u"ItemNormal", u"ItemSelection", u"ItemHighlight", u"ItemSelectionHighlight", u"HeaderNormal" })
        c.looks[look] = read_look(s, n, look);
    for (const char16_t* picture : { u"Normal", u"Highlighted", u"Disabled" })
        c.pictures[picture] = m_properties.get_picture(s, n, picture, pelmo::Picture());
    // File list.
    c.ints[u"IconWidth"] = m_properties.get_scaled_int(s, n, u"IconWidth", 1);
    c.ints[u"IndentWidth"] = m_properties.get_scaled_int(s, n, u"IndentWidth", 0);
    for (const char16_t* icon : { u"IconUp", u"IconFolder", u"IconAudioFile" }) {
        c.pictures[icon] = m_properties.get_picture(s, n, icon, pelmo::Picture());
        require_picture(c, c.pictures[icon], narrow(icon));
    }
    // Only these two item looks, the three icons and the Normal picture are required; the other
    // looks and pictures may be absent.
    for (const char16_t* look : { u"ItemNormal", u"ItemSelection" })
        require_look(c, look, true);
    require_picture(c, c.pictures[u"Normal"], "Normal");
    if (c.ints[u"ScrollWidth"] <= 0)
        problem(c, "no \"ScrollWidth\"");
    // Both bar kinds must be named before either is read; the vertical one must be vertical and
    // the horizontal one must not, else read_scroll_bar reports it.
    if (vertical.empty() || horizontal.empty())
        problem(c, "no \"KindScroll\" or \"KindHScroll\"");
    else {
        c.vertical_bar = read_scroll_bar(vertical, true);
        c.horizontal_bar = read_scroll_bar(horizontal, false);
    }
}

// An automatic control never wants the focus, whatever the caller passes. read_common runs first
// because the kind readers rely on rect: read_button and the Edit case test it for emptiness, and
// read_panel compares it with the template size.
Control ModelReader::read_control(const std::u16string& section, const std::u16string& name, Kind kind,
    bool automatic, bool wants_focus, Point origin)
{
    Control c;
    c.section = section;
    c.name = name;
    c.kind = kind;
    c.automatic = automatic;
    c.wants_focus = wants_focus && !automatic;
    read_common(c, origin);
    switch (kind) {
    case Kind::Button:
    case Kind::CheckBox:
    case Kind::Picture:
        read_button(c);
        break;
    case Kind::Label:
        read_label(c);
        break;
    case Kind::Panel:
        read_panel(c);
        break;
    case Kind::FileList:
        read_file_list(c);
        break;
    case Kind::Waveform:
        c.background = m_properties.get_picture(section, name, u"Background", pelmo::Picture());
        require_picture(c, c.background, "Background");
        c.border_min = m_properties.get_point(section, name, u"BorderMin", { 0, 0 });
        c.border_max = m_properties.get_point(section, name, u"BorderMax", c.border_min);
        break;
    case Kind::PositionBar:
        for (const char16_t* picture : { u"Middle", u"Left", u"Right" }) {
            c.pictures[picture] = m_properties.get_picture(section, name, picture, pelmo::Picture());
            require_picture(c, c.pictures[picture], narrow(picture));
        }
        c.border_min = m_properties.get_point(section, name, u"BorderMin", { 0, 0 });
        c.border_max = m_properties.get_point(section, name, u"BorderMax", c.border_min);
        c.ints[u"TrackWidth"] = m_properties.get_scaled_int(section, name, u"TrackWidth", 0);
        break;
    case Kind::Progress:
        for (const char16_t* picture : { u"Background", u"Track", u"TrackDisabled", u"Progress" })
            c.pictures[picture] = m_properties.get_picture(section, name, picture, pelmo::Picture());
        require_picture(c, c.pictures[u"Background"], "Background");
        require_picture(c, c.pictures[u"Progress"], "Progress");
        c.ints[u"Orientation"] = m_properties.get_int(section, name, u"Orientation", 3);
        c.ints[u"TrackSize"] = m_properties.get_scaled_int(section, name, u"TrackSize", 0);
        break;
    case Kind::Edit:
        c.border_min = m_properties.get_point(section, name, u"BorderMin", { 0, 0 });
        c.border_max = m_properties.get_point(section, name, u"BorderMax", c.border_min);
        for (const std::u16string& look : edit_look_names)
            c.looks[look] = read_look(section, name, look);
        for (const char16_t* look : { u"Normal", u"NormalFocused", u"Selection", u"SelectionFocused" })
            require_look(c, look, true);
        // Text properties use the text "199901" as their absent default, as forbidden_sentinel
        // does for integers.
        if (m_properties.get_text(section, name, u"InputMode", u"199901") != u"199901"
            || m_properties.get_int(section, name, u"Readonly", forbidden_sentinel) != forbidden_sentinel
            || m_properties.get_text(section, name, u"PasswordChar", u"199901") != u"199901")
            problem(c,
                "sets \"InputMode\", \"Readonly\" or \"PasswordChar\", which only the program may set");
        // On smartphones an edit may have no size; paint_edit then draws nothing.
        if (c.rect.is_empty() && !m_smartphone)
            problem(c, "has no size");
        break;
    case Kind::SoftKey:
        c.drawn = false;
        // The default ":)" tells an absent Text from a given one, so absent and empty texts both
        // get reported.
        c.text = m_properties.get_text(section, name, u"Text", u":)");
        if (c.text.empty() || c.text == u":)")
            problem(c, "soft key without its text");
        break;
    // MenuMain controls are kept but never drawn and read nothing beyond the common properties.
    case Kind::MenuMain:
        c.drawn = false;
        break;
    }
    return c;
}

// StartPositionX and StartPositionY default to StartPosition and are read and dropped. Every
// control of the form is placed from origin (0, 0).
Form ModelReader::read_form(const Section& section)
{
    Form form;
    form.name = section.name;
    Point size = m_properties.get_form_point(section.name, u"Size", { 0, 0 });
    if (m_smartphone)
        size = m_properties.get_form_point(section.name, u"SizeNoButtons", size);
    form.size = { size.x, size.y };
    form.background = m_properties.get_form_picture(section.name, u"Background", pelmo::Picture());
    form.start_position = m_properties.get_form_int(section.name, u"StartPosition", 0);
    m_properties.get_form_int(section.name, u"StartPositionX", form.start_position);
    m_properties.get_form_int(section.name, u"StartPositionY", form.start_position);
    if (form.background.is_empty() || !form.background.is_loaded())
        m_problems.push_back(narrow(section.name) + ": no loaded \"Background\"");
    // Automatic controls come first; since paint_order puts a later control below earlier ones of
    // equal z_order, automatic controls paint above named ones of the same z_order.
    read_autos(section.name, { 0, 0 }, form.controls);
    for (const NamedControl& nc : section.controls)
        form.controls.push_back(read_control(section.name, nc.name, nc.kind, false, !nc.no_focus, { 0, 0 }));
    return form;
}

}
