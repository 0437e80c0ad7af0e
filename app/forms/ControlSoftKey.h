#pragma once
// A soft key of a panel: a button that is not drawn on the screen but
// offered to the form's menu bar while it is visible, under its own name
// (which is also the command it sends). Its marker places it on a
// smartphone: "#smartphone_ok#" on the action key, "#smartphone_menu#" in
// the menu. A menu key opens a sub-menu that the form fills when it pops up
// (`menu_opening` with an entry of the key's name).
//
// Choosing the key raises the `command` event with its name.

#include "pelmo/ui/ControlButtonBase.h"

#include <string>

namespace tonaro {

inline constexpr std::u16string_view marker_ok = u"#smartphone_ok#";
inline constexpr std::u16string_view marker_menu = u"#smartphone_menu#";

class ControlSoftKey final : public pelmo::ControlButtonBase {
public:
    enum class Kind { Command, Menu };

    ControlSoftKey(pelmo::Container& owner, std::u16string_view name, std::u16string_view marker,
        Kind kind = Kind::Command);

    // Raises `command` with the key's name instead of `clicked`.
    void activate(pelmo::Point point) override;
    void reload() override;

    const std::u16string& marker() const { return m_marker; }
    bool opens_menu() const { return m_kind == Kind::Menu; }

private:
    void make_action();

    std::u16string m_marker;
    Kind m_kind;
};

}
