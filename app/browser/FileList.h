#pragma once
// The file browser's list ("lstFiles"): the way up, the folders and the
// audio files of one folder in a grid of three columns (icon, indent,
// name). The selection survives a re-read by its path. Enter or a tap
// activates a row: an audio file sends "Select", a folder "PickFolder",
// the way up "PickUp" to the form; Esc and Backspace go up (not at the
// root). Typed letters jump to the next row whose name begins with them.
// The selected row shows its whole name, wrapped over the row's lines.
//
// Skin: "IconWidth" (1), "IndentWidth" (0), the pictures "IconUp",
// "IconFolder" and "IconAudioFile", and the grid's looks.

#include "app/browser/FolderListing.h"
#include "pelmo/ui/ControlGrid.h"

#include <string>
#include <vector>

namespace tonaro {

class FileList final : public pelmo::ControlGrid {
public:
    FileList(pelmo::Container& owner, std::u16string_view name);

    // Reads the folder again, keeping the selected path selected (or its
    // neighbour when it is gone).
    void reread();
    // Shows a folder: the normalised path when it is a folder, else the root.
    void set_folder(std::u16string_view path);
    // Selects the row of a path (see row_for_path) and scrolls it into view.
    void select_path(std::u16string_view path);

    const std::u16string& folder() const { return m_folder; }
    bool is_at_root() const { return is_root_folder(m_folder); }
    int selected_index() const { return m_selected; }
    // Null when nothing is selected.
    const FileEntry* selected_entry() const;
    std::u16string selected_path() const;
    const std::vector<FileEntry>& entries() const { return m_entries; }

    // ---- The grid's model ----
    int row_count() const override { return static_cast<int>(m_entries.size()); }
    int column_count() const override { return 3; }
    int column_width(int column) const override;
    pelmo::CellFlags cell_flags(int column, int row) const override;
    pelmo::GridCell current_cell() const override;
    bool on_key(pelmo::Key key) override;
    void cell_pressed(int row, int column) override;
    void draw_cell(int column, int row, pelmo::platform::DeviceContext& dc, pelmo::Point position,
        pelmo::Size size, bool selected, bool highlighted) override;

    bool on_keydown(pelmo::Key key) override;
    // The second press of a double click whose first click opened another
    // listing presses nothing (it would start the file that landed under
    // the pen).
    void on_primary_down(pelmo::Point point, bool double_click) override;
    bool on_text(std::u16string_view text) override;
    void on_primary_up(pelmo::Point point, bool double_click) override;
    void reload() override;

private:
    void read_list_properties();
    void select_row(int row);
    void activate(int row);
    void draw_name(pelmo::platform::DeviceContext& dc, const pelmo::Look& look, std::u16string_view name,
        pelmo::Point position, pelmo::Size size, bool whole) const;

    std::vector<FileEntry> m_entries;
    std::u16string m_folder;
    int m_selected { -1 };
    // The row a press went down on; activated when the pen comes up on it.
    int m_pressed_row { -1 };
    // Counts the listings read; the one the last single press saw; whether
    // the press now down is ignored.
    unsigned m_listing { 0 };
    unsigned m_listing_at_press { 0 };
    bool m_ignoring_press { false };
    // What was typed for the jump, and when (letters typed within a second
    // of each other make one prefix, until nothing begins with it).
    std::u16string m_typed;
    double m_typed_at { 0 };
    int m_icon_width { 1 };
    int m_indent_width { 0 };
    pelmo::Picture m_icon_up;
    pelmo::Picture m_icon_folder;
    pelmo::Picture m_icon_audio;
};

}
