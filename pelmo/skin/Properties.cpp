/*
 * Implements the skin facade: each read resolves a form/control or kind node through
 * PropertiesImpl, looks a named entry up in one typed range of SkinData, and converts, scales or
 * translates the value. If any step finds nothing, the caller's default comes back. Reloading the
 * skin or loading a language swaps the owned object and then tells every registered listener. The
 * string table also translates skin texts, so `get_text` depends on both owned objects.
 */
#include "pelmo/skin/Properties.h"

#include <algorithm>
#include <array>

namespace pelmo {

SystemCursor cursor_by_name(std::u16string_view name)
{
    // The match is exact and case-sensitive, so "arrow" yields None.
    static constexpr std::array<std::pair<std::u16string_view, SystemCursor>, 12> cursors { {
        { u"ARROW", SystemCursor::Arrow },
        { u"HAND", SystemCursor::Hand },
        { u"IBEAM", SystemCursor::IBeam },
        { u"SIZENESW", SystemCursor::SizeNESW },
        { u"SIZENS", SystemCursor::SizeNS },
        { u"SIZENWSE", SystemCursor::SizeNWSE },
        { u"SIZEWE", SystemCursor::SizeWE },
        { u"WAIT", SystemCursor::Wait },
        { u"SIZEALL", SystemCursor::SizeAll },
        { u"NO", SystemCursor::No },
        { u"HELP", SystemCursor::Help },
        { u"APPSTARTING", SystemCursor::AppStarting },
    } };
    for (const auto& [cursor_name, cursor] : cursors) {
        if (cursor_name == name)
            return cursor;
    }
    return SystemCursor::None;
}

Properties::Properties(std::u16string_view skin_path, platform::Size screen, platform::Size work_area)
    : m_impl(std::make_unique<PropertiesImpl>(skin_path, screen, work_area))
    , m_strings(std::make_unique<StringTable>())
{
}

Properties::~Properties()
{
    // The order is made explicit instead of relying on member destruction order.
    m_strings.reset();
    m_impl.reset();
}

bool Properties::check_version(std::u16string_view version, platform::Size screen) const
{
    return m_impl->check_version(version, screen);
}

void Properties::reload(std::u16string_view skin_path, platform::Size screen, platform::Size work_area)
{
    // The path may be our own skin_path(): copy it before the old skin goes.
    std::u16string path(skin_path);
    auto replacement = std::make_unique<PropertiesImpl>(path, screen, work_area);
    // The old skin is destroyed only by this assignment, after the new one was built from the
    // copied path.
    m_impl = std::move(replacement);
    notify();
}

bool Properties::load_language(std::u16string_view path)
{
    auto table = StringTable::load(path);
    // On failure the current table stays in place and no listener is told.
    if (!table)
        return false;
    m_strings = std::make_unique<StringTable>(std::move(*table));
    notify();
    return true;
}

std::u16string Properties::translate(std::u16string_view key, std::u16string_view fallback) const
{
    return m_strings->lookup(key, fallback);
}

// A key with no translation comes back as itself.
std::u16string Properties::translate(std::u16string_view key) const { return m_strings->lookup(key, key); }

void Properties::add_listener(PropertiesListener* listener)
{
    // Null and already registered listeners are ignored, so each listener is told at most once per
    // change.
    if (listener && std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void Properties::remove_listener(PropertiesListener* listener) { std::erase(m_listeners, listener); }

void Properties::notify()
{
    // A listener may go away (or add another) while being told; each one
    // still registered when its turn comes is told once, in registration order.
    std::vector<PropertiesListener*> snapshot = m_listeners;
    // A listener added during this loop is not in the snapshot, so it is first told on the next
    // change.
    for (PropertiesListener* listener : snapshot) {
        if (std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end())
            listener->properties_changed(*this);
    }
}

SkinColor Properties::get_color(std::u16string_view form, std::u16string_view control,
    std::u16string_view name, SkinColor fallback)
{
    uint32_t node = m_impl->find_node(form, control);
    const SkinData& data = m_impl->data();
    // An entry found with a value of another form still yields the fallback, as `value_or` shows.
    if (auto entry = data.find_entry(node, SkinRange::Colors, name))
        return data.color_value(*entry).value_or(fallback);
    return fallback;
}

std::u16string Properties::get_text(std::u16string_view form, std::u16string_view control,
    std::u16string_view name, std::u16string_view fallback)
{
    uint32_t node = m_impl->find_node(form, control);
    const SkinData& data = m_impl->data();
    if (auto entry = data.find_entry(node, SkinRange::Strings, name)) {
        if (auto value = data.string_value(*entry))
            return translate(*value, *value);
    }
    return std::u16string(fallback);
}

int Properties::get_int(std::u16string_view form, std::u16string_view control, std::u16string_view name,
    int fallback)
{
    uint32_t node = m_impl->find_node(form, control);
    const SkinData& data = m_impl->data();
    if (auto entry = data.find_entry(node, SkinRange::Integers, name))
        return data.integer_value(*entry).value_or(fallback);
    return fallback;
}

int Properties::get_scaled_int(std::u16string_view form, std::u16string_view control,
    std::u16string_view name, int fallback)
{
    uint32_t node = m_impl->find_node(form, control);
    const SkinData& data = m_impl->data();
    if (auto entry = data.find_entry(node, SkinRange::Integers, name)) {
        if (auto value = data.integer_value(*entry))
            return int(uint32_t(*value) * uint32_t(m_impl->scale())); // wraps like the 32-bit product
    }
    return fallback;
}

platform::Point Properties::get_point(std::u16string_view form, std::u16string_view control,
    std::u16string_view name, platform::Point fallback)
{
    uint32_t node = m_impl->find_node(form, control);
    const SkinData& data = m_impl->data();
    if (auto entry = data.find_entry(node, SkinRange::Points, name)) {
        if (auto point = data.point_value(*entry))
            return m_impl->scaled_point(*point);
    }
    return fallback;
}

SystemCursor Properties::get_cursor(std::u16string_view form, std::u16string_view control,
    std::u16string_view name, SystemCursor fallback)
{
    uint32_t node = m_impl->find_node(form, control);
    const SkinData& data = m_impl->data();
    if (auto entry = data.find_entry(node, SkinRange::Strings, name)) {
        if (auto value = data.string_value(*entry)) {
            // An unknown cursor name falls through to the caller's fallback rather than returning
            // None.
            SystemCursor cursor = cursor_by_name(*value);
            if (cursor != SystemCursor::None)
                return cursor;
        }
    }
    return fallback;
}

Picture Properties::picture_at(uint32_t node, std::u16string_view name, const Picture& fallback) const
{
    const SkinData& data = m_impl->data();
    auto entry = data.find_entry(node, SkinRange::Pictures, name);
    auto value = entry ? data.picture_value(*entry) : std::nullopt;
    const auto& pictures = m_impl->resources().pictures();
    if (!value || value->index >= pictures.size())
        return fallback; // an index beyond the list counts as not found
    // The list entry is copied and its copy's corners overwritten, so the shared list is left
    // unchanged.
    Picture picture = pictures[value->index];
    // The eight values are the x, y pairs of four corners, in order p1 to p4, and each is scaled
    // by the skin's scale.
    const uint16_t* p = value->points;
    picture.set_p1({ m_impl->scaled(p[0]), m_impl->scaled(p[1]) });
    picture.set_p2({ m_impl->scaled(p[2]), m_impl->scaled(p[3]) });
    picture.set_p3({ m_impl->scaled(p[4]), m_impl->scaled(p[5]) });
    picture.set_p4({ m_impl->scaled(p[6]), m_impl->scaled(p[7]) });
    picture.set_stretch(value->stretch);
    return picture;
}

Picture Properties::get_picture(std::u16string_view form, std::u16string_view control,
    std::u16string_view name, const Picture& fallback)
{
    return picture_at(m_impl->find_node(form, control), name, fallback);
}

Font Properties::get_font(std::u16string_view form, std::u16string_view control, std::u16string_view name,
    const Font& fallback)
{
    uint32_t node = m_impl->find_node(form, control);
    const SkinData& data = m_impl->data();
    auto entry = data.find_entry(node, SkinRange::Fonts, name);
    auto index = entry ? data.integer_value(*entry) : std::nullopt;
    const auto& fonts = m_impl->resources().fonts();
    // The cast turns a negative index into a large unsigned one. For example, -1 becomes
    // 4294967295, which fails the size check and yields the fallback.
    if (!index || uint32_t(*index) >= fonts.size())
        return fallback;
    return fonts[uint32_t(*index)];
}

Picture Properties::get_form_picture(std::u16string_view form, std::u16string_view name,
    const Picture& fallback)
{
    // Form-level reads resolve the form node itself through `find_form` instead of a control
    // inside it.
    return picture_at(m_impl->find_form(form), name, fallback);
}

int Properties::get_form_int(std::u16string_view form, std::u16string_view name, int fallback)
{
    uint32_t node = m_impl->find_form(form);
    const SkinData& data = m_impl->data();
    if (auto entry = data.find_entry(node, SkinRange::Integers, name))
        return data.integer_value(*entry).value_or(fallback);
    return fallback;
}

platform::Point Properties::get_form_point(std::u16string_view form, std::u16string_view name,
    platform::Point fallback)
{
    uint32_t node = m_impl->find_form(form);
    const SkinData& data = m_impl->data();
    if (auto entry = data.find_entry(node, SkinRange::Points, name)) {
        if (auto point = data.point_value(*entry))
            return m_impl->scaled_point(*point);
    }
    return fallback;
}

uint32_t Properties::auto_control_count(std::u16string_view form)
{
    return m_impl->data().auto_count(m_impl->find_form(form));
}

std::pair<std::u16string, std::u16string> Properties::auto_control(std::u16string_view form, uint32_t index)
{
    auto entry = m_impl->data().auto_entry(m_impl->find_form(form), index);
    // When `auto_entry` finds nothing, a pair of two empty strings is returned.
    return entry.value_or(std::pair<std::u16string, std::u16string> {});
}

}
