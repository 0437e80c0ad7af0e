#pragma once
// Colours of the skin art and the contrast rule text is held to.

#include <cmath>
#include <cstdint>
#include <string>

namespace skinart {

struct Rgb {
    uint8_t r { 0 }, g { 0 }, b { 0 };
    constexpr bool operator==(const Rgb&) const = default;
};

constexpr Rgb hex(uint32_t v) { return { uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v) }; }

// `a` over `b` with opacity t (0..1).
inline Rgb mix(Rgb a, Rgb b, double t)
{
    auto m = [t](uint8_t x, uint8_t y) { return uint8_t(std::lround(x * t + y * (1 - t))); };
    return { m(a.r, b.r), m(a.g, b.g), m(a.b, b.b) };
}

// Relative luminance and contrast ratio as WCAG 2 defines them.
inline double relative_luminance(Rgb c)
{
    auto channel = [](uint8_t v) {
        double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}

inline double contrast_ratio(Rgb a, Rgb b)
{
    double la = relative_luminance(a), lb = relative_luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The default skin's palette: a dark, calm surface with one warm accent.
namespace palette {
inline constexpr Rgb background = hex(0x101418);
inline constexpr Rgb surface = hex(0x1C232B); // lists' title, cards, dialogs
inline constexpr Rgb raised = hex(0x26303A); // buttons; a selected row
inline constexpr Rgb raised_hover = hex(0x2E3945); // one step lighter
inline constexpr Rgb raised_pressed = hex(0x1A2129); // one step darker
inline constexpr Rgb text = hex(0xF2F5F7);
inline constexpr Rgb text_secondary = hex(0xA9B4BE);
inline constexpr Rgb accent = hex(0xFF7A1A);
inline constexpr Rgb accent_hover = hex(0xFF8D3B);
inline constexpr Rgb accent_pressed = hex(0xE0650D);
inline constexpr Rgb on_accent = hex(0x101418);
inline constexpr Rgb start_mark = hex(0x35C46A);
inline constexpr Rgb finish_mark = hex(0xFF5A5F);
inline constexpr Rgb disabled_fill = hex(0x5A6570);
inline constexpr Rgb disabled_text = hex(0x7D8893);
inline constexpr Rgb divider = hex(0x1C232B);
inline constexpr Rgb played = hex(0x5A6570);
// The dialogs' dimmed backdrop: black at 60 % over the background. Forms
// are opaque windows, so the dimming is baked in.
inline const Rgb scrim = mix(hex(0x000000), background, 0.6);
}

}
