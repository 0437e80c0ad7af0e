/*
 * Builds the soft-key menus from a form's menu providers: collect gathers the provided items with
 * their slots, split divides them over the left and right keys, and entries_of and fill_menu turn
 * item trees into platform pop-up entries, opening each sub-menu through its owner first. Leaf
 * entries get command ids from a CommandTable, and raise later maps an id back to a command name
 * on the owner or the form, so an id only means something against the table filled while that menu
 * was built.
 */
#include "pelmo/ui/SoftKeyMenu.h"

#include <algorithm>

#include "pelmo/ui/Control.h"
#include "pelmo/ui/Form.h"

namespace pelmo::soft_keys {

std::vector<ProvidedItem> collect(const Form& form)
{
    std::vector<ProvidedItem> items;
    for (MenuItemProvider* provider : form.menu_providers())
        items.push_back(
            { provider->menu_item(), std::u16string(provider->slot_name()), provider->menu_id() });
    return items;
}

SoftKeys split(const Form& form, const std::vector<ProvidedItem>& items)
{
    SoftKeys keys;
    std::vector<MenuItem> others;
    for (const ProvidedItem& provided : items) {
        if (provided.slot == ok_slot)
            keys.left.items.push_back(provided.item);
        else
            others.push_back(provided.item);
    }
    std::u16string menu_text = form.properties().translate(u"menuSoftButtonMenu", u"Menu");
    // The key's text: one ok item gives its own text, with the translated "Action" when that is
    // empty; several give "Menu"; none leave the text empty.
    if (keys.left.items.size() == 1) {
        keys.left.text = keys.left.items.front().text;
        if (keys.left.text.empty())
            keys.left.text = form.properties().translate(u"menuSoftButtonOk", u"Action");
    } else if (keys.left.items.size() > 1) {
        keys.left.text = menu_text;
    }
    // A single other item with sub-items stands in for the menu itself; a lone plain item, or
    // several items, get wrapped in a nameless "Menu" item, which open_sub_menu later knows by its
    // empty name and null owner.
    if (others.size() == 1 && !others.front().items.empty()) {
        keys.right.text = others.front().text;
        keys.right.items = std::move(others);
    } else if (!others.empty()) {
        MenuItem menu;
        menu.text = menu_text;
        menu.items = std::move(others);
        keys.right.text = menu.text;
        keys.right.items.push_back(std::move(menu));
    }
    keys.left.text = without_ampersands(keys.left.text);
    keys.right.text = without_ampersands(keys.right.text);
    return keys;
}

bool is_usable(const SoftKey& key)
{
    // One disabled item makes the key unusable, but a key with several items always counts as
    // usable, even if all of them are disabled.
    return key.items.size() > 1 || (key.items.size() == 1 && key.items.front().enabled);
}

uint32_t CommandTable::add(const MenuItem& item)
{
    m_entries.push_back({ item.name, item.owner });
    // Ids are table positions plus first_command_id, so the third entry added gets 102.
    return first_command_id + uint32_t(m_entries.size() - 1);
}

bool CommandTable::raise(Form& form, uint32_t id) const
{
    if (id < first_command_id || id - first_command_id >= m_entries.size())
        return false;
    // A copy: the command may rebuild the menus and this table with them.
    Entry entry = m_entries[id - first_command_id];
    if (entry.owner)
        entry.owner->command(entry.name);
    else
        form.command(entry.name);
    return true;
}

void open_sub_menu(Form& form, MenuItem& item)
{
    // Placeholders are dropped before the owner fills the sub-menu, and this also happens for the
    // nameless wrapper that returns just below.
    std::erase_if(item.items, [](const MenuItem& entry) { return entry.name == fake_id; });
    // The soft key's own "Menu" around the items is no item of the application.
    if (item.name.empty() && !item.owner)
        return;
    if (item.owner)
        item.owner->menu_opening(item);
    else
        form.menu_opening(item);
}

void run(Form& form, const MenuItem& item)
{
    std::u16string name = item.name;
    if (item.owner)
        item.owner->command(name);
    else
        form.command(name);
}

std::vector<platform::MenuEntry> entries_of(Form& form, std::vector<MenuItem>& items, CommandTable& commands)
{
    std::vector<platform::MenuEntry> entries;
    for (MenuItem& item : items) {
        platform::MenuEntry entry;
        entry.separator = item.separator;
        if (!item.separator) {
            entry.text = without_ampersands(item.text);
            entry.enabled = item.enabled;
            entry.checked = item.checked;
            if (!item.items.empty()) {
                open_sub_menu(form, item);
                // Recursion opens and numbers nested sub-menus depth-first, so ids follow the
                // order in which leaves are met.
                entry.entries = entries_of(form, item.items, commands);
                // A sub-menu left empty cannot open: a greyed entry then.
                entry.enabled = entry.enabled && !entry.entries.empty();
            } else {
                entry.command = commands.add(item);
            }
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

namespace {

void append_entries(platform::MenuHandle menu, const std::vector<platform::MenuEntry>& entries)
{
    for (const platform::MenuEntry& entry : entries) {
        platform::MenuItem item;
        item.text = entry.text;
        item.command = entry.command;
        item.enabled = entry.enabled;
        item.checked = entry.checked;
        item.separator = entry.separator;
        if (!entry.entries.empty()) {
            // Each sub-menu gets its own pop-up menu object, which is filled before it is appended
            // to its parent.
            item.popup = platform::create_popup_menu();
            append_entries(item.popup, entry.entries);
        }
        platform::append_menu(menu, std::move(item));
    }
}

}

void fill_menu(Form& form, platform::MenuHandle menu, std::vector<MenuItem>& items, CommandTable& commands)
{
    platform::clear_menu(menu);
    append_entries(menu, entries_of(form, items, commands));
}

std::u16string without_ampersands(std::u16string_view text)
{
    std::u16string plain;
    for (char16_t c : text) {
        if (c != u'&')
            plain += c;
    }
    return plain;
}

}
