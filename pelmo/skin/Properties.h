#pragma once
// The skin facade every form and control holds: the loaded skin
// (PropertiesImpl) and the language's string table. Controls read with
// (their container's name, their own name), or ("", kind name) when built
// from a kind. Every read that finds nothing returns its default unchanged
// (never scaled, never translated). A missing skin, form, control or kind is
// a fatal error report.
//
// Forms that use a Properties register as listeners; after `reload` and a
// successful `load_language` each is told to re-read what it took from the
// skin and the language.

#include "pelmo/platform/draw/Geometry.h"
#include "pelmo/skin/Font.h"
#include "pelmo/skin/Picture.h"
#include "pelmo/skin/PropertiesImpl.h"
#include "pelmo/skin/SkinColor.h"
#include "pelmo/skin/StringTable.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pelmo {

class Properties;

class PropertiesListener {
public:
    // Re-read everything taken from the skin and the language.
    virtual void properties_changed(Properties& properties) = 0;

protected:
    ~PropertiesListener() = default;
};

// The standard system cursors a skin may name (their platform identifiers).
enum class SystemCursor : int {
    None = 0,
    Arrow = 32512,
    IBeam = 32513,
    Wait = 32514,
    SizeNWSE = 32642,
    SizeNESW = 32643,
    SizeWE = 32644,
    SizeNS = 32645,
    SizeAll = 32646,
    No = 32648,
    Hand = 32649,
    AppStarting = 32650,
    Help = 32651,
};
// The cursor of a skin cursor name ("ARROW", "HAND", ...); None if unknown.
SystemCursor cursor_by_name(std::u16string_view name);

class Properties {
public:
    // `work_area` (0, 0) lets the skin compute the default work area.
    Properties(std::u16string_view skin_path, platform::Size screen, platform::Size work_area = {});
    ~Properties();
    Properties(const Properties&) = delete;
    Properties& operator=(const Properties&) = delete;

    bool check_version(std::u16string_view version, platform::Size screen) const;
    bool is_valid() const { return m_impl->is_valid(); }
    const std::u16string& skin_path() const { return m_impl->skin_path(); }
    int scale() const { return m_impl->scale(); }
    PropertiesImpl& impl() { return *m_impl; }

    // Builds the new skin before dropping the old one, then notifies.
    void reload(std::u16string_view skin_path, platform::Size screen, platform::Size work_area = {});

    // Replaces the string table when the file opens, then notifies.
    bool load_language(std::u16string_view path);
    std::u16string translate(std::u16string_view key, std::u16string_view fallback) const;
    std::u16string translate(std::u16string_view key) const;
    const StringTable& strings() const { return *m_strings; }

    void add_listener(PropertiesListener* listener);
    void remove_listener(PropertiesListener* listener);

    // Control-level reads.
    SkinColor get_color(std::u16string_view form, std::u16string_view control, std::u16string_view name,
        SkinColor fallback);
    std::u16string get_text(std::u16string_view form, std::u16string_view control, std::u16string_view name,
        std::u16string_view fallback);
    int get_int(std::u16string_view form, std::u16string_view control, std::u16string_view name,
        int fallback);
    int get_scaled_int(std::u16string_view form, std::u16string_view control, std::u16string_view name,
        int fallback);
    platform::Point get_point(std::u16string_view form, std::u16string_view control, std::u16string_view name,
        platform::Point fallback);
    SystemCursor get_cursor(std::u16string_view form, std::u16string_view control, std::u16string_view name,
        SystemCursor fallback);
    // A picture of the skin's picture list with its corners (scaled) and stretch flag.
    Picture get_picture(std::u16string_view form, std::u16string_view control, std::u16string_view name,
        const Picture& fallback);
    Font get_font(std::u16string_view form, std::u16string_view control, std::u16string_view name,
        const Font& fallback);

    // Form-level reads.
    int get_form_int(std::u16string_view form, std::u16string_view name, int fallback);
    platform::Point get_form_point(std::u16string_view form, std::u16string_view name,
        platform::Point fallback);
    Picture get_form_picture(std::u16string_view form, std::u16string_view name, const Picture& fallback);
    uint32_t auto_control_count(std::u16string_view form);
    // (control name, control type such as "Auto.Button").
    std::pair<std::u16string, std::u16string> auto_control(std::u16string_view form, uint32_t index);

private:
    void notify();
    Picture picture_at(uint32_t node, std::u16string_view name, const Picture& fallback) const;

    // Destroyed in reverse: the string table first, then the skin.
    std::unique_ptr<PropertiesImpl> m_impl;
    std::unique_ptr<StringTable> m_strings;
    std::vector<PropertiesListener*> m_listeners;
};

}
