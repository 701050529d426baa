// The rotary knob: a disc of dark spun metal with a bright rim and a glowing
// light-blue pointer at 12 o'clock, filling the square.

#include "Artwork.h"
#include "Shapes.h"

using namespace shapes;

namespace
{
constexpr float kSize = 630.0f;
constexpr float kC = 0.5f * kSize;
constexpr float kOuter = 0.5f * kSize - 0.5f;
constexpr float kRim = 292.0f;       // centre line of the bright rim
constexpr float kFace = 284.0f;      // edge of the spun face
constexpr float kCap = 148.0f;       // raised centre cap
constexpr float kPointerOuter = 272.0f, kPointerInner = 170.0f, kPointerWidth = 15.0f;

float angleFromTop (float x, float y) { return std::atan2 (x - kC, -(y - kC)); } // 0 at 12 o'clock, clockwise

Rgba spunMetal (float x, float y, int seed, float base)
{
    const auto a = angleFromTop (x, y);
    // Anisotropic sheen of circular grain, lit from the upper left.
    const auto sheen = 0.05f * std::pow (std::abs (std::cos (a + 0.75f)), 6.0f) + 0.02f * std::cos (2.0f * a - 0.4f);
    const auto dome = 0.02f * (-(y - kC) - 0.6f * (x - kC)) / kC;
    const auto grain = spun (x, y, kC, kC, seed) * 0.09f;
    const auto v = base + sheen + dome + grain;
    return { v * 0.96f, v * 0.98f, v * 1.08f, 1.0f };
}
}

Canvas paintKnob()
{
    Canvas canvas ((int) kSize, (int) kSize);

    // Dark skirt of the disc.
    canvas.layer ([] (float x, float y)
    {
        const auto dist = circle (x, y, kC, kC, kOuter);
        const auto lit = 0.5f - 0.5f * (y - kC) / kC;
        return Rgba::hex (0x08090b).mixedWith (Rgba::hex (0x1a1c21), 0.6f * lit).withAlpha (cover (dist));
    });

    // Bright rim, brighter where it faces the light.
    canvas.layer ([] (float x, float y)
    {
        const auto a = angleFromTop (x, y);
        const auto lit = 0.55f + 0.45f * std::cos (a + 0.5f);
        const auto c = Rgba::hex (0x6d727c).mixedWith (Rgba::hex (0xe4e9f0), lit);
        return c.withAlpha (stroke (circle (x, y, kC, kC, kRim), 5.0f));
    });

    // Spun face, its shadowed groove, and the raised centre cap.
    canvas.layer ([] (float x, float y)
    {
        return spunMetal (x, y, 51, 0.115f).withAlpha (cover (circle (x, y, kC, kC, kFace)));
    });
    canvas.layer ([] (float x, float y)
    {
        const auto dist = circle (x, y, kC, kC, kFace);
        return Rgba::hex (0x000000, dist < 0.0f ? 0.55f * halo (-dist, 8.0f) : 0.0f);
    });
    canvas.layer ([] (float x, float y)
    {
        return Rgba::hex (0x000000, 0.6f * halo (circle (x, y, kC, kC + 4.0f, kCap), 12.0f));
    });
    canvas.layer ([] (float x, float y)
    {
        return spunMetal (x, y, 57, 0.145f).withAlpha (cover (circle (x, y, kC, kC, kCap)));
    });
    canvas.layer ([] (float x, float y)
    {
        const auto topness = clamp01 (0.5f - 0.5f * (y - kC) / kCap);
        return Rgba::hex (0xffffff, 0.28f * topness * topness * stroke (circle (x, y, kC, kC, kCap - 1.5f), 1.6f));
    });

    // Pointer: an engraved slot holding a glowing light-blue line.
    const auto pointer = [] (float x, float y)
    {
        return segment (x, y, kC, kC - kPointerOuter, kC, kC - kPointerInner);
    };
    canvas.layer ([&] (float x, float y)
    {
        return Rgba::hex (0x020304, 0.9f * cover (pointer (x, y) - 0.5f * kPointerWidth - 4.0f));
    });
    canvas.layer ([&] (float x, float y)
    {
        return Rgba::hex (0x42d6ff, 0.8f * halo (pointer (x, y) - 0.5f * kPointerWidth, 16.0f));
    });
    canvas.layer ([&] (float x, float y)
    {
        const auto dist = pointer (x, y);
        const auto c = Rgba::hex (0x78e5ff).mixedWith (Rgba::hex (0xe6fbff), smooth (0.5f * kPointerWidth, 0.0f, dist));
        return c.withAlpha (cover (dist - 0.5f * kPointerWidth));
    });

    // Transparent corners: keep only the disc.
    canvas.applyMask ([] (float x, float y) { return cover (circle (x, y, kC, kC, kOuter)); });
    return canvas;
}
