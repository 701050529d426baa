// The linear slider's thumb: a round disc of dark spun metal in a thin silver
// ring, filling the (nearly square) image; it is drawn stretched to a square.

#include "Artwork.h"
#include "Shapes.h"

using namespace shapes;

namespace
{
constexpr float kW = 599.0f, kH = 603.0f;
constexpr float kCx = 0.5f * kW, kCy = 0.5f * kH;
constexpr float kRx = 0.5f * kW - 0.5f, kRy = 0.5f * kH - 0.5f;

// Radius as a fraction of the ellipse (1 at the edge), and the matching
// distance in pixels for anti-aliasing.
float unitRadius (float x, float y) { return std::hypot ((x - kCx) / kRx, (y - kCy) / kRy); }
float ringDistance (float x, float y, float fraction) { return (unitRadius (x, y) - fraction) * kRx; }
}

Canvas paintSliderThumb()
{
    Canvas canvas ((int) kW, (int) kH);

    // Dark outer edge.
    canvas.layer ([] (float x, float y)
    {
        return Rgba::hex (0x07080a).withAlpha (cover (ringDistance (x, y, 1.0f)));
    });

    // Silver ring, lit from above.
    canvas.layer ([] (float x, float y)
    {
        const auto v = clamp01 (0.5f + 0.5f * (y - kCy) / kRy);
        auto c = Rgba::hex (0xeef1f5).mixedWith (Rgba::hex (0x5f646d), smooth (0.0f, 1.0f, v));
        const auto grain = spun (x, y, kCx, kCy, 61) * 0.08f;
        c = { c.r + grain, c.g + grain, c.b + grain, 1.0f };
        const auto d = ringDistance (x, y, 0.955f);
        return c.withAlpha (cover (d) * cover (-ringDistance (x, y, 0.86f)));
    });

    // Spun dark face with a shaded groove inside the ring.
    canvas.layer ([] (float x, float y)
    {
        const auto lit = 0.5f - 0.5f * ((y - kCy) / kRy * 0.8f + (x - kCx) / kRx * 0.3f);
        const auto a = std::atan2 (x - kCx, -(y - kCy));
        const auto sheen = 0.05f * std::pow (std::abs (std::cos (a + 0.75f)), 6.0f);
        const auto v = 0.09f + 0.06f * lit + sheen + spun (x, y, kCx, kCy, 67) * 0.09f;
        return Rgba { v * 0.96f, v * 0.98f, v * 1.08f, cover (ringDistance (x, y, 0.86f)) };
    });
    canvas.layer ([] (float x, float y)
    {
        const auto d = ringDistance (x, y, 0.86f);
        return Rgba::hex (0x000000, d < 0.0f ? 0.6f * halo (-d, 14.0f) : 0.0f);
    });

    // A shallow centre dimple.
    canvas.layer ([] (float x, float y)
    {
        const auto d = ringDistance (x, y, 0.22f);
        const auto v = clamp01 (0.5f + 0.5f * (y - kCy) / (0.22f * kRy));
        return Rgba::hex (0x000000, 0.35f * (1.0f - v) * stroke (d, 3.0f));
    });
    canvas.layer ([] (float x, float y)
    {
        const auto d = ringDistance (x, y, 0.22f);
        const auto v = clamp01 (0.5f + 0.5f * (y - kCy) / (0.22f * kRy));
        return Rgba::hex (0xffffff, 0.14f * v * stroke (d, 2.0f));
    });
    return canvas;
}
