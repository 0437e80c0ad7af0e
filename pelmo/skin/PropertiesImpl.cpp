/*
 * Loads a skin file and answers node lookups for the Properties facade. Construction reads the
 * skin bytes from the first ".skin" archive member or from the whole file, and validates the
 * header. It then picks the scale and loads the picture and font resources, and any failure leaves
 * `m_valid` false. Lookups pick the best-fitting form for the device and area, then a control
 * inside it or a kind. The last form, control and kind found are cached by requested name, and a
 * form change clears the control cache. The lookup entry points report a missing skin, form,
 * control or kind through `fatal_error`.
 */
#include "pelmo/skin/PropertiesImpl.h"

#include "pelmo/skin/SkinArchive.h"
#include "pelmo/skin/SkinDevice.h"
#include "pelmo/system/FatalError.h"
#include "pelmo/system/File.h"
#include "pelmo/system/Log.h"
#include "pelmo/system/Paths.h"

#include <new>

namespace pelmo {

using namespace skin_layout;

namespace {

// 32-bit signed arithmetic with wrap-around, as the scale choice is defined.
int32_t wrap32(int64_t v) { return int32_t(uint32_t(uint64_t(v))); }

// An empty device list fits every device. Otherwise it must contain 'S' on smartphones and 'P'
// elsewhere.
bool devices_fit(std::u16string_view devices)
{
    if (devices.empty())
        return true;
    return devices.find(skin_device_is_smartphone() ? u'S' : u'P') != std::u16string_view::npos;
}

std::u16string decimal(int value)
{
    // `to_string` yields only ASCII digits and '-', so widening each char to char16_t keeps the
    // text.
    std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

// Allocates `size` bytes; an empty vector when that is impossible.
std::vector<uint8_t> allocate(size_t size, bool& ok)
{
    try {
        ok = true;
        return std::vector<uint8_t>(size);
    } catch (const std::bad_alloc&) {
        ok = false;
        return {};
    }
}

}

PropertiesImpl::PropertiesImpl(std::u16string_view skin_path, platform::Size screen, platform::Size work_area)
    : m_skin_path(skin_path)
    , m_screen(screen)
    , m_work_area(work_area)
{
    log_record_sizes();
    if (work_area.width == 0 && work_area.height == 0) {
        m_work_area = skin_default_work_area(screen);
    }
    load_data();
    m_data = SkinData(m_bytes);
    // The size is tested first so that the header is validated only when at least HeaderSize bytes
    // exist.
    m_valid = m_bytes.size() > HeaderSize - 1 && m_data.header_is_valid();
    if (!m_valid)
        return;
    // Only the run at construction keeps the scale it finds.
    m_scale = scale_for(u"", screen).value_or(1);
    log() << u"Skin: scale " << m_scale << u" for " << screen.width << u"x" << screen.height << u"\n";
    load_resources();
}

void PropertiesImpl::log_record_sizes()
{
    log() << u"sizeof(IntegerNode)=" << int(IntegerNodeSize) << u"\n";
    log() << u"IntegerNode::Size=" << int(IntegerNodeSize) << u"\n";
    log() << u"sizeof(PointNode)=" << int(PointNodeSize) << u"\n";
    log() << u"PointNode::Size=" << int(PointNodeSize) << u"\n";
    log() << u"sizeof(ColorNode)=" << int(ColorNodeSize) << u"\n";
    log() << u"ColorNode::Size=" << int(ColorNodeSize) << u"\n";
    log() << u"sizeof(StringNode)=" << int(StringNodeSize) << u"\n";
    log() << u"StringNode::Size=" << int(StringNodeSize) << u"\n";
    log() << u"sizeof(PictureNode)=" << int(PictureNodeSize) << u"\n";
    log() << u"PictureNode::Size=" << int(PictureNodeSize) << u"\n";
}

// The first member with the extension "skin" holds the skin data. Without
// one (no ZIP at all, no such member, or a compressed member first) the
// file itself is taken as the skin data.
void PropertiesImpl::load_data()
{
    SkinArchive archive(m_skin_path);
    for (;;) {
        std::u16string name = archive.next_entry();
        // An empty name ends the member list.
        if (name.empty())
            break;
        if (!paths_equal(extension(name), u"skin"))
            continue;
        bool complete = false;
        m_bytes = archive.read_all(&complete);
        // An incomplete read still keeps whatever bytes arrived, and the plain-file fallback is
        // not tried.
        if (!complete)
            log() << u"Error: skin [" << m_skin_path << u"] failed to load from archive\n";
        return;
    }
    File file(m_skin_path, File::Read);
    if (!file.is_open())
        return; // a missing file: no data, no message
    bool allocated = false;
    m_bytes = allocate(file.size(), allocated);
    size_t got = file.read(m_bytes.data(), m_bytes.size());
    // If the allocation fails, the buffer is empty and 0 bytes are read. The error is logged
    // either way, and the data is cut to what was actually read.
    if (!allocated || got < m_bytes.size()) {
        m_bytes.resize(got);
        log() << u"Error: skin [" << m_skin_path << u"] failed to load\n";
    }
}

void PropertiesImpl::load_resources()
{
    // Resources are loaded at the construction scale, and their failure invalidates the whole
    // skin.
    if (!m_resources.load(m_skin_path, m_data, m_scale))
        m_valid = false;
}

bool PropertiesImpl::check_version(std::u16string_view version, platform::Size screen) const
{
    return scale_for(version, screen).has_value();
}

std::optional<int> PropertiesImpl::scale_for(std::u16string_view version, platform::Size screen) const
{
    if (!m_valid)
        return std::nullopt;
    if (!devices_fit(m_data.devices()))
        return std::nullopt;
    if (!version.empty() && version != m_data.version())
        return std::nullopt;
    // An unknown (0x0) screen accepts any skin at scale 1.
    if (screen.width == 0 && screen.height == 0)
        return 1;
    // The variant leaving the least width free, then the least height, wins;
    // the first to reach the lowest cost keeps it (the smaller scale first).
    const int32_t W = screen.width;
    const int32_t H = screen.height;
    // The starting bound H·(W+1) is above the cost of any fitting variant of non-zero size, whose
    // cost is at most W·H + H minus that size. So only such a variant sets `choice`.
    int32_t best = wrap32(int64_t(H) * wrap32(int64_t(W) + 1));
    std::optional<int> choice;
    for (int i = 1; i <= MaxSkinScale; ++i) {
        for (size_t v = 0; v < SizeVariantCount; ++v) {
            SkinSizeVariant variant = m_data.size_variant(v);
            int32_t free_width = wrap32(int64_t(W) - wrap32(int64_t(i) * variant.width));
            int32_t free_height = wrap32(int64_t(H) - wrap32(int64_t(i) * variant.height));
            int32_t width_cost = wrap32(int64_t(free_width) * H);
            // With H positive, a negative width cost means the scaled variant is wider than the
            // screen. A negative height means it is taller.
            if (width_cost < 0 || free_height < 0)
                continue;
            // Beyond scale 2 a layout serves only the screens it spans
            // exactly across (phones, zoomed screens): an odd screen keeps
            // the layouts made for scale 1 and 2.
            if (i > 2 && free_width != 0)
                continue;
            // Width dominates because each free column costs H. For example, on an 800x600 screen,
            // a 400x300 variant at scale 2 costs 0. A 240x320 variant costs 560·600+280 = 336280
            // at scale 1 and is too tall at scale 2.
            int32_t cost = wrap32(int64_t(width_cost) + free_height);
            // The comparison is strict, and scales are the outer loop, so on a tie the smaller
            // scale and the earlier variant keep the choice.
            if (cost < best) {
                best = cost;
                choice = i;
            }
        }
    }
    return choice;
}

uint32_t PropertiesImpl::select_form(std::u16string_view form)
{
    if (form == m_form_name)
        return m_form;
    // A different form invalidates the control cache as well, since controls are looked up inside
    // the selected form.
    m_form_name.clear();
    m_form = 0;
    m_control_name.clear();
    m_control = 0;
    m_candidate_log.clear();
    if (form.empty())
        return 0;

    uint32_t best = 0;
    int best_width = 0;
    int best_height = 0;
    const bool smartphone = skin_device_is_smartphone();
    m_data.walk_preorder(m_data.forms_root(), [&](uint32_t node) {
        uint32_t name_offset = m_data.node_field(node, NodeName);
        std::u16string name = m_data.node_name(node);
        // A prefix match means a request for "Main" also accepts a node named "MainSmall".
        if (!m_data.text_starts_with(name_offset, form)) {
            // Every visited node adds a line to the candidate log, which `find_form` later prints
            // when no form is found.
            m_candidate_log += u"-" + name + u"\n";
            return;
        }
        platform::Point size;
        if (auto entry = m_data.find_entry(node, SkinRange::Points, u"Size"))
            size = scaled_point(m_data.point_value(*entry).value_or(SkinPoint16 {}));
        std::u16string devices;
        if (auto entry = m_data.find_entry(node, SkinRange::Strings, u"Devices"))
            devices = m_data.string_value(*entry).value_or(u"");
        int32_t fullscreen = 0;
        if (auto entry = m_data.find_entry(node, SkinRange::Integers, u"Fullscreen"))
            fullscreen = m_data.integer_value(*entry).value_or(0);

        m_candidate_log
            += u"+" + name + u" Size=" + decimal(size.x) + u" " + decimal(size.y) + u" Devices=" + devices;
        // Fullscreen forms must fit the whole screen, and others the work area.
        platform::Size area = fullscreen != 0 ? m_screen : m_work_area;
        bool good = devices.empty() || devices.find(smartphone ? u'S' : u'P') != std::u16string::npos;
        if (good) {
            m_candidate_log += u" good_for_device";
            bool fits = size.x <= area.width && size.y <= area.height;
            // A wider form wins, and at equal width an equal or taller one replaces the earlier
            // choice.
            bool larger = size.x > best_width || (size.x == best_width && size.y >= best_height);
            if (fits && larger) {
                best = node;
                best_width = size.x;
                best_height = size.y;
            }
        }
        m_candidate_log += u"\n";
    });
    // A failed selection is not cached, so the next request with the same name scans again.
    if (best == 0)
        return 0;
    // Cached under the requested name, not the chosen node's.
    m_form_name = std::u16string(form);
    m_form = best;
    return best;
}

uint32_t PropertiesImpl::select_control(std::u16string_view form, std::u16string_view control)
{
    uint32_t form_node = select_form(form);
    if (form_node == 0)
        return 0;
    // `m_control` must be non-zero so that a cleared cache with an empty name never matches an
    // empty control name.
    if (control == m_control_name && m_control != 0)
        return m_control;
    m_control_name.clear();
    m_control = 0;
    // The control is searched only in the selected form's control tree.
    uint32_t node = m_data.find_in_tree(m_data.node_field(form_node, NodeControlsRoot), control);
    if (node != 0) {
        m_control_name = std::u16string(control);
        m_control = node;
    }
    return node;
}

uint32_t PropertiesImpl::find_kind(std::u16string_view kind)
{
    // Before any successful search `m_kind_name` is empty and `m_kind` is 0, so an empty kind
    // returns 0 here without searching.
    if (kind == m_kind_name)
        return m_kind;
    m_kind_name.clear();
    m_kind = 0;
    uint32_t node = m_data.find_in_tree(m_data.kinds_root(), kind);
    if (node != 0) {
        m_kind_name = std::u16string(kind);
        m_kind = node;
    }
    return node;
}

void PropertiesImpl::report_no_skin() const
{
    fatal_error(u"Skin file {" + m_skin_path + u"} was invalid, but no check_version performed",
        u"report_no_skin");
}

uint32_t PropertiesImpl::find_node(std::u16string_view form, std::u16string_view control)
{
    if (!m_valid)
        report_no_skin();
    if (!form.empty()) {
        uint32_t node = select_control(form, control);
        if (node == 0) {
            fatal_error(u"Skin file {" + m_skin_path + u"} form {" + std::u16string(form)
                    + u"} has no control {" + std::u16string(control) + u"}",
                u"report_no_control");
        }
        return node;
    }
    // With an empty form, the control name is read as a kind name.
    uint32_t node = find_kind(control);
    // An empty kind name returning 0 is not reported.
    if (node == 0 && !control.empty())
        fatal_error(u"Skin file {" + m_skin_path + u"} has no kind {" + std::u16string(control) + u"}",
            u"report_no_form");
    return node;
}

uint32_t PropertiesImpl::find_form(std::u16string_view form)
{
    if (!m_valid)
        report_no_skin();
    uint32_t node = select_form(form);
    if (node == 0) {
        // The report includes the work area and the candidate log, showing why each node was
        // rejected or did not fit.
        fatal_error(u"Skin file {" + m_skin_path + u"} has no form {" + std::u16string(form)
                + u"} for workarea_size=" + decimal(m_work_area.width) + u" " + decimal(m_work_area.height)
                + u". list of all forms:\n" + m_candidate_log,
            u"report_no_form");
    }
    return node;
}

}
