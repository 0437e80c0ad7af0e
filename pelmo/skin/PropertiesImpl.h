#pragma once
// One loaded skin: the skin data read from the skin archive (or a plain
// file), the header checks, the scale chosen for the screen, the picture and
// font lists, and the lookups with their three caches (form, control, kind).
// Built once, whole; afterwards only the caches change.

#include "pelmo/platform/draw/Geometry.h"
#include "pelmo/skin/SkinData.h"
#include "pelmo/skin/SkinResources.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelmo {

class PropertiesImpl {
public:
    // The program's skin version, checked at start-up.
    static constexpr std::u16string_view ProgramVersion = u"Tonaro_1.00";
    // The largest scale a skin is used at: the generator draws its pictures
    // at 1 to 4, for phones at 3 and sharp zoomed desktops at 4.
    static constexpr int MaxSkinScale = 4;

    // `work_area` (0, 0) means the default work area of `screen`.
    PropertiesImpl(std::u16string_view skin_path, platform::Size screen, platform::Size work_area);
    PropertiesImpl(const PropertiesImpl&) = delete;
    PropertiesImpl& operator=(const PropertiesImpl&) = delete;

    bool is_valid() const { return m_valid; }
    const std::u16string& skin_path() const { return m_skin_path; }
    platform::Size screen() const { return m_screen; }
    platform::Size work_area() const { return m_work_area; }
    int scale() const { return m_scale; }
    const SkinData& data() const { return m_data; }
    const SkinResources& resources() const { return m_resources; }

    // Device edition, version (skipped when empty) and a size variant that
    // fits the screen at a scale of 1 to MaxSkinScale. The scale it finds is
    // not kept.
    bool check_version(std::u16string_view version, platform::Size screen) const;
    // The same check; the scale it chose, or nothing when it fails.
    std::optional<int> scale_for(std::u16string_view version, platform::Size screen) const;

    // Lookups; 0 = not found. The caches make repeated requests for the
    // same form, control or kind skip the tree walks.
    uint32_t select_form(std::u16string_view form);
    uint32_t select_control(std::u16string_view form, std::u16string_view control);
    uint32_t find_kind(std::u16string_view kind);
    // The node every control-level read uses. An invalid skin, a missing
    // form or control, or a missing (non-empty) kind is fatal; an empty
    // kind name yields 0 without a report.
    uint32_t find_node(std::u16string_view form, std::u16string_view control);
    // The form node of the form-level reads; a missing form is fatal.
    uint32_t find_form(std::u16string_view form);
    // The text rebuilt by each form selection, one line per form node.
    const std::u16string& candidate_log() const { return m_candidate_log; }

    // Geometry scaled as the skin's geometry is: in floating point,
    // truncated toward zero.
    int scaled(int value) const { return int(double(value) * m_scale); }
    platform::Point scaled_point(SkinPoint16 point) const { return { scaled(point.x), scaled(point.y) }; }

private:
    void log_record_sizes();
    void load_data();
    void load_resources();
    [[noreturn]] void report_no_skin() const;

    std::u16string m_skin_path;
    platform::Size m_screen;
    platform::Size m_work_area;
    std::vector<uint8_t> m_bytes;
    SkinData m_data;
    bool m_valid { false };
    int m_scale { 1 };
    SkinResources m_resources;

    std::u16string m_form_name;
    uint32_t m_form { 0 };
    std::u16string m_control_name;
    uint32_t m_control { 0 };
    std::u16string m_kind_name;
    uint32_t m_kind { 0 };
    std::u16string m_candidate_log;
};

}
