/*
 * Implements both kinds of Bitmap: create fills m_storage and points m_pixels at it, while wrap
 * points m_pixels at memory owned elsewhere and leaves m_storage empty. Every other method reads
 * through m_pixels and m_stride, so owned bitmaps and views behave alike. Moves hand over the
 * vector and the raw pointer, then zero the source. clone copies row by row, so a strided view
 * becomes a packed owned bitmap.
 */
#include "pelmo/platform/draw/Bitmap.h"

#include <algorithm>
#include <new>
#include <utility>

namespace pelmo::platform {

namespace {
// Larger bitmaps are refused rather than attempted (1 GiB of pixels).
constexpr long long max_pixels = 1LL << 28;
}

Bitmap::Bitmap(int width, int height, Color fill) { create(width, height, fill); }

Bitmap::Bitmap(Bitmap&& other) noexcept { *this = std::move(other); }

Bitmap& Bitmap::operator=(Bitmap&& other) noexcept
{
    if (this != &other) {
        m_storage = std::move(other.m_storage);
        // The pointer moves on its own: for an owned bitmap it still points into the buffer the
        // vector just took over, and for a view it points at outside memory.
        m_pixels = other.m_pixels;
        m_width = other.m_width;
        m_height = other.m_height;
        m_stride = other.m_stride;
        // A moved-from vector is left in a valid but unspecified state; clearing it makes the
        // moved-from bitmap plainly empty.
        other.m_storage.clear();
        other.m_pixels = nullptr;
        other.m_width = other.m_height = other.m_stride = 0;
    }
    return *this;
}

bool Bitmap::create(int width, int height, Color fill)
{
    // Resetting first means a refused or failed create leaves the bitmap empty instead of keeping
    // its old pixels.
    reset();
    // The product is taken in long long so that sides such as 70000 x 70000 cannot overflow int
    // before the comparison.
    if (width <= 0 || height <= 0 || (long long)width * height > max_pixels)
        return false;
    try {
        m_storage.assign(size_t(width) * size_t(height), fill);
    } catch (const std::bad_alloc&) {
        m_storage.clear();
        return false;
    }
    m_pixels = m_storage.data();
    m_width = width;
    m_height = height;
    // Owned pixels are packed, so the stride equals the width.
    m_stride = width;
    return true;
}

Bitmap Bitmap::wrap(uint32_t* pixels, int width, int height, int stride)
{
    Bitmap view;
    // Bad arguments give an empty bitmap (is_valid false) rather than an error.
    if (pixels && width > 0 && height > 0 && stride >= width) {
        view.m_pixels = pixels;
        view.m_width = width;
        view.m_height = height;
        view.m_stride = stride;
    }
    return view;
}

Bitmap Bitmap::clone() const
{
    Bitmap copy;
    if (!is_valid() || !copy.create(m_width, m_height))
        return copy;
    // The copy goes row by row because the source stride can be wider than its width.
    for (int y = 0; y < m_height; ++y)
        std::copy_n(row(y), m_width, copy.row(y));
    return copy;
}

void Bitmap::reset()
{
    m_storage.clear();
    // clear keeps the capacity; shrink_to_fit gives the memory back.
    m_storage.shrink_to_fit();
    m_pixels = nullptr;
    m_width = m_height = m_stride = 0;
}

void Bitmap::fill(Color color)
{
    for (int y = 0; y < m_height; ++y)
        std::fill_n(row(y), m_width, color);
}

}
