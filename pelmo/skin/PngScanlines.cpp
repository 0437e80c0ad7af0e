/*
 * Decodes the inflated PNG image data into the RGBA pixels of a PngImage, row by row, as the bytes
 * arrive. The constructor fixes the pass layout (one pass, or seven for Adam7) and sizes two row
 * buffers for the widest row. Each `feed` call collects a filter byte and then a row's bytes, and
 * `finish_row` runs the rest of the pipeline for that row. It undoes the filter against the
 * previous row of the same pass, writes the pixels to the output, swaps the two buffers and moves
 * on to the next row or pass. The header, palette, transparency and image are held by reference
 * and must outlive the object.
 */
#include "pelmo/skin/PngScanlines.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace pelmo {

// The accepted pairs are exactly the ones `convert_pixel` and the fast row paths know how to
// unpack.
bool png_format_is_supported(uint8_t color_type, uint8_t bit_depth)
{
    switch (color_type) {
    case 0:
        return bit_depth == 1 || bit_depth == 8;
    case 2:
        return bit_depth == 8 || bit_depth == 16;
    case 3:
        return bit_depth == 4 || bit_depth == 8;
    case 4:
    case 6:
        return bit_depth == 8;
    default:
        return false;
    }
}

namespace {

// Every other type gets 1 sample here: grey (0) and palette (3), whose sample is the index.
uint32_t samples_per_pixel(uint8_t color_type)
{
    switch (color_type) {
    case 2:
        return 3;
    case 4:
        return 2;
    case 6:
        return 4;
    default:
        return 1;
    }
}

// "Paeth predictor" of the PNG standard: the neighbour (left, above, upper
// left) closest to left + above - upper left, ties in that order.
inline uint8_t paeth(uint8_t a, uint8_t b, uint8_t c)
{
    // Worked example: a=10, b=20, c=15 gives p=15, pa=5, pb=5, pc=0, so c is chosen.
    int p = int(a) + int(b) - int(c);
    int pa = std::abs(p - int(a));
    int pb = std::abs(p - int(b));
    int pc = std::abs(p - int(c));
    if (pa <= pb && pa <= pc)
        return a;
    if (pb <= pc)
        return b;
    return c;
}

}

PngScanlines::PngScanlines(const PngHeader& header, const PngPalette& palette,
    const PngTransparency& transparency, PngImage& image)
    : m_header(header)
    , m_palette(palette)
    , m_transparency(transparency)
    , m_image(image)
{
    // With any other interlace method the constructor returns early, so `m_ready` stays false and
    // no buffers are sized.
    if (header.interlace == 0) {
        m_passes = { { 0, 0, 1, 1 } };
    } else if (header.interlace == 1) {
        // Adam7: the seven passes' starting column and row and their steps.
        m_passes = { { 0, 0, 8, 8 }, { 4, 0, 8, 8 }, { 0, 4, 4, 8 }, { 2, 0, 4, 4 }, { 0, 2, 2, 4 },
            { 1, 0, 2, 2 }, { 0, 1, 1, 2 } };
    } else {
        return;
    }
    m_bits_per_pixel = samples_per_pixel(header.color_type) * header.bit_depth;
    // The filters compare a byte with the same byte of the pixel to the left. Sub-byte pixels use
    // a distance of 1. For example, palette 4-bit is 4/8 = 0, raised to 1, and RGB 16-bit is 48/8
    // = 6.
    m_filter_step = std::max<size_t>(1, m_bits_per_pixel / 8);
    // The row bytes are rounded up to whole bytes, for example 10 pixels at 4 bits give (40+7)/8 =
    // 5. Every pass is at most this wide, so both buffers are reused for all passes.
    size_t widest = (size_t(header.width) * m_bits_per_pixel + 7) / 8;
    m_current.resize(widest);
    m_previous.resize(widest);
    m_ready = true;
    m_done = !start_pass(0);
}

// Selects the first pass at or after `index` that has pixels; false when none is left.
bool PngScanlines::start_pass(size_t index)
{
    for (m_pass = index; m_pass < m_passes.size(); ++m_pass) {
        const Pass& p = m_passes[m_pass];
        // Pixels at x0, x0+dx, ... below the width, rounded up. For example, width 10 in the pass
        // with x0=4 and dx=8 gives (10-4+7)/8 = 1 column (x=4), and width 3 gives 0.
        m_pass_width = m_header.width > p.x0 ? (m_header.width - p.x0 + p.dx - 1) / p.dx : 0;
        m_pass_height = m_header.height > p.y0 ? (m_header.height - p.y0 + p.dy - 1) / p.dy : 0;
        if (m_pass_width == 0 || m_pass_height == 0)
            continue; // an empty pass has no rows, not even filter bytes
        m_row_bytes = (size_t(m_pass_width) * m_bits_per_pixel + 7) / 8;
        m_row = 0;
        // A pass's first row must see an all-zero row above it, so the stale bytes of the previous
        // pass are cleared.
        std::fill(m_previous.begin(), m_previous.begin() + m_row_bytes, 0);
        m_have_filter = false;
        m_filled = 0;
        return true;
    }
    return false;
}

// A row can span any number of calls: `m_have_filter` and `m_filled` carry the position across
// them. False is returned both after the last row and after an invalid filter byte, and later
// calls then consume nothing.
bool PngScanlines::feed(const uint8_t* data, size_t length)
{
    while (length > 0 && !m_done) {
        if (!m_have_filter) {
            m_filter_type = *data++;
            --length;
            if (m_filter_type > 4) {
                m_done = true; // corrupt: no such filter
                break;
            }
            m_have_filter = true;
            continue;
        }
        size_t take = std::min(length, m_row_bytes - m_filled);
        // `take` never exceeds the bytes still missing from the row, so the copy stays inside the
        // buffer.
        std::memcpy(m_current.data() + m_filled, data, take);
        m_filled += take;
        data += take;
        length -= take;
        if (m_filled == m_row_bytes)
            finish_row();
    }
    return !m_done;
}

void PngScanlines::finish_row()
{
    // The row must be unfiltered before it is converted, and converted before the swap, because
    // both steps read `m_current`.
    unfilter_row();
    convert_row();
    // After the swap, the decoded row becomes the reference for the next row's filter. The old
    // reference is simply overwritten by the next copy.
    std::swap(m_current, m_previous);
    m_have_filter = false;
    m_filled = 0;
    // When a pass runs out of rows, the next non-empty pass starts. If none is left, decoding is
    // complete.
    if (++m_row == m_pass_height && !start_pass(m_pass + 1))
        m_done = true;
}

// The five filters of the PNG standard, undone in place with the previous
// row of the same pass (all zero for a pass's first row).
void PngScanlines::unfilter_row()
{
    uint8_t* row = m_current.data();
    const uint8_t* above = m_previous.data();
    const size_t n = m_row_bytes;
    const size_t step = m_filter_step;
    // All the arithmetic is modulo 256 through the uint8_t casts. The loops run forward, so `row[i
    // - step]` is already decoded when it is used.
    switch (m_filter_type) {
    case 0:
        break;
    case 1: // sub
        // The first `step` bytes have no left neighbour (taken as zero), so they stay as stored.
        for (size_t i = step; i < n; ++i)
            row[i] = uint8_t(row[i] + row[i - step]);
        break;
    case 2: // up
        for (size_t i = 0; i < n; ++i)
            row[i] = uint8_t(row[i] + above[i]);
        break;
    case 3: // average
        // With a zero left neighbour, the average reduces to half the byte above.
        for (size_t i = 0; i < std::min(step, n); ++i)
            row[i] = uint8_t(row[i] + (above[i] >> 1));
        for (size_t i = step; i < n; ++i)
            row[i] = uint8_t(row[i] + ((unsigned(row[i - step]) + above[i]) >> 1));
        break;
    case 4: // Paeth
        // With left and upper-left both zero, `paeth(0, b, 0)` always yields b, so these bytes
        // just add the byte above.
        for (size_t i = 0; i < std::min(step, n); ++i)
            row[i] = uint8_t(row[i] + above[i]);
        for (size_t i = step; i < n; ++i)
            row[i] = uint8_t(row[i] + paeth(row[i - step], above[i], above[i - step]));
        break;
    }
}

void PngScanlines::convert_row()
{
    const Pass& p = m_passes[m_pass];
    // In interlaced images a pass's row m lands on image row y0 + m·dy. For example, row 2 of the
    // pass with y0=4 and dy=8 is image row 20.
    uint32_t y = p.y0 + m_row * p.dy;
    uint8_t* out_row = m_image.pixels.data() + size_t(y) * m_image.width * 4;
    // dx == 1 holds for the single non-interlaced pass and for the last Adam7 pass. Both start at
    // column 0 and cover the full width, so the row can be written contiguously.
    if (p.dx == 1 && m_header.bit_depth == 8 && m_header.color_type == 6) {
        convert_rgba8_row(out_row);
        return;
    }
    // This path writes alpha 255 unconditionally, so it is taken only when no colour key has to be
    // compared.
    if (p.dx == 1 && m_header.bit_depth == 8 && m_header.color_type == 2 && !m_transparency.has_key) {
        convert_rgb8_row(out_row);
        return;
    }
    for (uint32_t i = 0; i < m_pass_width; ++i)
        convert_pixel(i, out_row + size_t(p.x0 + i * p.dx) * 4);
}

void PngScanlines::convert_rgba8_row(uint8_t* out)
{
    std::memcpy(out, m_current.data(), size_t(m_pass_width) * 4);
}

void PngScanlines::convert_rgb8_row(uint8_t* out)
{
    const uint8_t* in = m_current.data();
    for (uint32_t i = 0; i < m_pass_width; ++i, in += 3, out += 4) {
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
        out[3] = 255;
    }
}

void PngScanlines::convert_pixel(uint32_t i, uint8_t* rgba) const
{
    const uint8_t* row = m_current.data();
    const PngTransparency& t = m_transparency;
    switch (m_header.color_type) {
    case 0: {
        uint16_t sample;
        uint8_t grey;
        if (m_header.bit_depth == 1) {
            // 1-bit samples are packed with the most significant bit first. For example, pixel 10
            // is bit 7-2=5 of byte 1.
            sample = (row[i / 8] >> (7 - i % 8)) & 1;
            grey = sample ? 255 : 0;
        } else {
            sample = row[i];
            grey = row[i];
        }
        rgba[0] = rgba[1] = rgba[2] = grey;
        // The key is compared with the raw sample (0 or 1 at depth 1), not with the expanded grey.
        rgba[3] = (t.has_key && sample == t.grey) ? 0 : 255;
        break;
    }
    case 2: {
        uint16_t r, g, b;
        if (m_header.bit_depth == 16) {
            const uint8_t* px = row + size_t(i) * 6;
            // The full 16-bit values are rebuilt only for the key comparison, while the output
            // keeps each channel's high byte.
            r = uint16_t((px[0] << 8) | px[1]);
            g = uint16_t((px[2] << 8) | px[3]);
            b = uint16_t((px[4] << 8) | px[5]);
            rgba[0] = px[0];
            rgba[1] = px[2];
            rgba[2] = px[4];
        } else {
            const uint8_t* px = row + size_t(i) * 3;
            r = px[0];
            g = px[1];
            b = px[2];
            rgba[0] = px[0];
            rgba[1] = px[1];
            rgba[2] = px[2];
        }
        rgba[3] = (t.has_key && r == t.red && g == t.green && b == t.blue) ? 0 : 255;
        break;
    }
    case 3: {
        // Even pixels use the high nibble. For example, pixel 3 is the low nibble of byte 1.
        uint8_t index = m_header.bit_depth == 4 ? uint8_t((row[i / 2] >> (i % 2 ? 0 : 4)) & 0x0F) : row[i];
        const auto& entry = m_palette.colors[index];
        rgba[0] = entry.red;
        rgba[1] = entry.green;
        rgba[2] = entry.blue;
        // Indices beyond the transparency chunk stay at the opaque default of 255.
        rgba[3] = t.palette_alpha[index];
        break;
    }
    case 4: {
        const uint8_t* px = row + size_t(i) * 2;
        rgba[0] = rgba[1] = rgba[2] = px[0];
        rgba[3] = px[1];
        break;
    }
    case 6:
        std::memcpy(rgba, row + size_t(i) * 4, 4);
        break;
    }
}

}
