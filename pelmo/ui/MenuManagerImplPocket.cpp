/*
 * Drives a Pocket PC form's menu bar. update builds the bar once the form window is visible,
 * taking a resource id from the pool of its shell kind; rebuild then replaces every button from
 * the form's current items, as two soft buttons with the new shell or one tool-bar button per item
 * with the old. The command table maps the ids of plain buttons and pop-up entries back to items
 * for on_command, and the drop-down list ties each pop-up handle to the items that on_menu_popup
 * fills it from.
 */
#include "pelmo/ui/MenuManagerImplPocket.h"

#include <array>

#include "pelmo/platform/draw/FontEngine.h"
#include "pelmo/platform/shell/MenuBar.h"
#include "pelmo/platform/window/Window.h"
#include "pelmo/system/Log.h"
#include "pelmo/ui/Form.h"
#include "pelmo/ui/MenuIdPool.h"
#include "resources/Resources.h"

namespace pelmo {

using platform::append_menu;
using platform::create_menu_bar;
using platform::create_popup_menu;
using platform::destroy_window;
using platform::is_window;
using platform::is_window_visible;
using platform::low_word;
using platform::menu_bar_add_bitmap;
using platform::menu_bar_add_button;
using platform::menu_bar_button_count;
using platform::menu_bar_delete_button;
using platform::menu_bar_image_count;
using platform::menu_bar_set_button_text;
using platform::MenuBarButton;
using platform::MenuHandle;
using platform::screen_dpi_y;
using platform::show_window;
using platform::SW_HIDE;
using platform::SW_SHOWNOACTIVATE;
using platform::WindowHandle;

namespace {

// Button ids of the new shell's two soft buttons; build clears their text.
constexpr uint32_t left_soft_button = 40000;
constexpr uint32_t right_soft_button = 40001;

// The tool-bar images (resources/, left to right: ok, cancel, menu,
// play, stop, folder, note, save) that well-known commands show.
struct CommandImage {
    std::u16string_view command;
    int image;
};
// Each image is an offset from the first image loaded into the bar; commands not listed show no
// image.
constexpr std::array<CommandImage, 9> command_images = { {
    { u"Select", 0 },
    { u"Confirm", 0 },
    { u"btnOk", 0 },
    { u"Cancel", 1 },
    { u"Exit", 1 },
    { u"Menu", 2 },
    { u"Start", 3 },
    { u"Finish", 4 },
    { u"btnSave", 7 },
} };

int image_of(std::u16string_view command)
{
    for (const CommandImage& entry : command_images) {
        if (entry.command == command)
            return entry.image;
    }
    return -1;
}

MenuIdPool& pool_for(bool new_shell) { return new_shell ? MenuIdPool::new_shell() : MenuIdPool::old_shell(); }

}

MenuManagerImplPocket::MenuManagerImplPocket(Form& form, bool new_shell)
    : m_form(form)
    , m_new_shell(new_shell)
{
}

MenuManagerImplPocket::~MenuManagerImplPocket()
{
    if (is_window(m_bar))
        destroy_window(m_bar);
    if (m_resource_id) {
        log() << u"~MenuManagerImplPocket() returning id" << m_resource_id << u"\n";
        // The id goes back even when bar creation failed, since build keeps it once taken.
        pool_for(m_new_shell).give_back(m_resource_id);
    }
}

void MenuManagerImplPocket::on_command(uintptr_t wparam, intptr_t)
{
    uint32_t id = uint32_t(low_word(wparam));
    // Lower ids are not from the command table and are ignored.
    if (id >= soft_keys::first_command_id)
        m_commands.raise(m_form, id);
}

void MenuManagerImplPocket::on_menu_popup(uintptr_t wparam, intptr_t)
{
    // wparam carries the pop-up's handle, matched against the stored drop-downs; a pop-up that is
    // not in the list is left alone.
    auto menu = reinterpret_cast<MenuHandle>(wparam);
    for (DropDown& drop_down : m_drop_downs) {
        if (drop_down.menu != menu)
            continue;
        // Refilled from the current items, so that the application can
        // change a menu right up to its opening.
        std::vector<MenuItem> items = drop_down.items;
        // A button made by add_item_button stores its one item; when that item has sub-items, the
        // pop-up shows those sub-items rather than the item itself.
        if (items.size() == 1 && !items.front().items.empty()) {
            soft_keys::open_sub_menu(m_form, items.front());
            std::vector<MenuItem> inner = items.front().items;
            soft_keys::fill_menu(m_form, menu, inner, m_commands);
        } else {
            soft_keys::fill_menu(m_form, menu, items, m_commands);
        }
        return;
    }
}

void MenuManagerImplPocket::on_hot_key(uintptr_t, intptr_t)
{
    // A Pocket PC's Back (Esc) reaches the form as a key.
}

void MenuManagerImplPocket::refresh(Form&)
{
    // Without a bar there is nothing to rebuild; build fills the bar when it makes it.
    if (m_bar)
        rebuild();
}

void MenuManagerImplPocket::update(Form&) { build(); }

void MenuManagerImplPocket::show(Form&, bool visible)
{
    log() << u"MenuManagerImplPocket::set_visible=" << (visible ? 1 : 0) << u"\n";
    // Before build has made a bar this does nothing.
    if (m_bar)
        show_window(m_bar, visible ? SW_SHOWNOACTIVATE : SW_HIDE);
}

void MenuManagerImplPocket::build()
{
    // Runs once: when a bar or an id exists, later calls return at once, even after a failed
    // creation, whose id stays held until the destructor.
    if (m_bar || m_resource_id || !is_window_visible(m_form.window()))
        return;
    m_resource_id = pool_for(m_new_shell).take();
    log() << u"MenuManagerImplPocket::build() creating " << m_resource_id << u"\n";
    m_bar = create_menu_bar(m_form.window(), m_resource_id);
    if (!m_bar) {
        log() << u"ERROR: SHCreateMenuBar failed\n";
        return;
    }
    if (m_new_shell) {
        log() << u"MenuManagerImplPocket::build() creating softbuttons\n";
        menu_bar_set_button_text(m_bar, left_soft_button, u"");
        menu_bar_set_button_text(m_bar, right_soft_button, u"");
    } else {
        load_bitmaps();
    }
    rebuild();
}

void MenuManagerImplPocket::load_bitmaps()
{
    log() << u"MenuManagerImplPocket::build() loading bitmaps\n";
    int first = -1;
    // The 32-pixel strip is tried only at 192 dpi; any other dpi, or a failed large load, falls
    // back to the 16-pixel strip.
    if (screen_dpi_y() == 192)
        first = menu_bar_add_bitmap(m_bar, resources::toolbar_bitmap_large, 32);
    if (first < 0)
        first = menu_bar_add_bitmap(m_bar, resources::toolbar_bitmap_small, 16);
    if (first < 0) {
        log() << u"ERROR: LoadBitmap failed\n";
        log() << u"ERROR: Toolbar image failed to load\n";
    }
    // -1 when both loads failed; add_item_button then gives no button an image.
    m_first_image = first;
}

void MenuManagerImplPocket::rebuild()
{
    // Always deleting index 0 empties the bar whatever its count.
    while (menu_bar_button_count(m_bar) > 0)
        menu_bar_delete_button(m_bar, 0);
    // Cleared before the buttons are added again, so command ids and pop-up handles refer only to
    // the new buttons.
    m_commands.clear();
    m_drop_downs.clear();
    std::vector<soft_keys::ProvidedItem> items = soft_keys::collect(m_form);
    if (m_new_shell) {
        soft_keys::SoftKeys keys = soft_keys::split(m_form, items);
        add_key_button(keys.left);
        add_key_button(keys.right);
        return;
    }
    for (const soft_keys::ProvidedItem& provided : items)
        add_item_button(provided.item, provided.id);
}

void MenuManagerImplPocket::add_item_button(const MenuItem& item, int resource_id)
{
    log() << u"wince_bug_resource_id=" << resource_id << u" text=" << item.text << u" id=" << item.name
          << u"\n";
    MenuBarButton button;
    button.text = soft_keys::without_ampersands(item.text);
    button.enabled = item.enabled;
    button.checked = item.checked;
    int image = image_of(item.name);
    if (image >= 0) {
        // The image must exist in the bar: with images from 0, btnSave (7) needs at least 8.
        if (m_first_image < 0 || m_first_image + image >= menu_bar_image_count(m_bar)) {
            log() << u"ERROR: invalid toolbar image requested. wince_bug_resource_id=" << resource_id
                  << u"\n";
        } else {
            log() << u"Using bitmap with wince_bug_resource_id=" << resource_id << u"\n";
            button.image = m_first_image + image;
        }
    }
    if (item.items.empty()) {
        button.command = m_commands.add(item);
    } else {
        // A drop-down: its pop-up holds a placeholder until it opens.
        button.drop_down = true;
        button.popup = create_popup_menu();
        // The pop-up gets its real entries only in on_menu_popup, from the item stored with its
        // handle.
        append_menu(button.popup, { std::u16string(soft_keys::fake_id), 0, false, false, false, nullptr });
        m_drop_downs.push_back({ button.popup, { item } });
    }
    menu_bar_add_button(m_bar, std::move(button));
}

void MenuManagerImplPocket::add_key_button(soft_keys::SoftKey& key)
{
    MenuBarButton button;
    button.text = key.text;
    button.enabled = soft_keys::is_usable(key);
    // One plain item makes a direct command button; several items, or one with sub-items, make a
    // drop-down; an empty key gives a button with neither.
    if (key.items.size() == 1 && key.items.front().items.empty()) {
        button.command = m_commands.add(key.items.front());
    } else if (!key.items.empty()) {
        button.drop_down = true;
        button.popup = create_popup_menu();
        append_menu(button.popup, { std::u16string(soft_keys::fake_id), 0, false, false, false, nullptr });
        m_drop_downs.push_back({ button.popup, key.items });
    }
    menu_bar_add_button(m_bar, std::move(button));
}

}
