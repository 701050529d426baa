// The editor's housing at twice the editor's size: dark brushed metal with a
// header band, two recessed panels, corner screws and bottom vents.

#include "Artwork.h"
#include "Shapes.h"

using namespace shapes;

namespace
{
// Every editor-pixel constant below is multiplied by kS when it is compared with image pixels.
constexpr int kScale = 2;            // image pixels per editor pixel
constexpr float kS = (float) kScale;

struct Box { float left, top, right, bottom, radius; };

// Editor-pixel layout; the editor places its controls over these.
constexpr Box kHousing    { 3.0f, 3.0f, 957.0f, 693.0f, 18.0f };
// Editor pixel 78 is image row 156.
constexpr float kHeaderBottom = 78.0f;
constexpr Box kLeftPanel  { 16.0f, 83.0f, 667.0f, 630.0f, 12.0f };
constexpr Box kRightPanel { 679.0f, 83.0f, 944.0f, 630.0f, 12.0f };
// The line's coordinates are in editor pixels.
constexpr float kVioletLineX = 21.5f, kVioletLineTop = 97.0f, kVioletLineBottom = 616.0f;

struct Screw { float x, y, turn; };
// turn is an angle in radians that rotates the cross recess, through cos and sin in paintScrew.
constexpr Screw kScrews[] = { { 24.0f, 24.0f, 0.3f }, { 936.0f, 24.0f, 1.1f }, { 24.0f, 672.0f, 0.75f }, { 936.0f, 672.0f, 0.05f } };
constexpr float kScrewRadius = 7.0f;

// With 9 vents at a pitch of 11, the left group's centres run from 52 to 140 editor pixels.
constexpr float kVentTop = 648.0f, kVentBottom = 676.0f, kVentWidth = 4.5f, kVentPitch = 11.0f;
constexpr int kVentCount = 9;
constexpr float kVentLeftStart = 52.0f, kVentRightStart = 820.0f;

// Distance in image pixels to a box given in editor pixels.
float boxDistance (const Box& b, float x, float y)
{
    // With kHousing, this gives image rectangle 6..1914 by 6..1386 with radius 36.
    return roundRect (x, y, b.left * kS, b.top * kS, b.right * kS, b.bottom * kS, b.radius * kS);
}

// Outward normal's vertical component (-1 facing up, +1 facing down) of a box edge.
template <typename Distance>
float normalY (Distance&& d, float x, float y)
{
    // Central differences over 2 pixels are used. y grows downwards, so gy is positive where the
    // distance rises towards the bottom.
    const auto gx = d (x + 1.0f, y) - d (x - 1.0f, y);
    const auto gy = d (x, y + 1.0f) - d (x, y - 1.0f);
    const auto len = std::hypot (gx, gy);
    // A vanishing gradient returns 0, which leaves such pixels neither lit nor shaded.
    return len > 1.0e-6f ? gy / len : 0.0f;
}

Rgba housingMetal (float x, float y, float height)
{
    const auto top = Rgba::hex (0x1f2127), bottom = Rgba::hex (0x111216);
    auto c = top.mixedWith (bottom, y / height);
    const auto grain = brushed (x, y, 11, kS) * 0.055f;
    // The sheen is a Gaussian bump. height * 1.38 is roughly the width (1392 * 1.38 ≈ 1921), so it
    // peaks near x ≈ 0.38 * 1921 ≈ 730 image pixels.
    const auto sheen = 0.012f * std::exp (-std::pow ((x / (height * 1.38f) - 0.38f) * 3.0f, 2.0f));
    // Blue gets a little more grain and sheen, which gives the metal a cool tint.
    return { c.r + grain + sheen, c.g + grain + sheen, c.b + grain * 1.1f + sheen * 1.2f, 1.0f };
}

void paintHousing (Canvas& canvas)
{
    const auto h = (float) canvas.getHeight();
    const auto housing = [] (float x, float y) { return boxDistance (kHousing, x, y); };

    // The opaque base fills what the rounded housing corners leave uncovered, since the background
    // is written without alpha.
    canvas.layer ([] (float, float) { return Rgba::hex (0x050609); });

    canvas.layer ([&] (float x, float y)
    {
        auto c = housingMetal (x, y, h);
        // The header band is a separate, slightly brighter plate.
        if (y < kHeaderBottom * kS)
            c = { c.r + 0.012f, c.g + 0.012f, c.b + 0.014f, 1.0f };
        // Alpha comes from the housing's signed distance, so the rounded outline blends into the
        // base.
        return c.withAlpha (cover (housing (x, y)));
    });

    // Bevelled outer edge: lit along the top, shaded along the bottom.
    canvas.layer ([&] (float x, float y)
    {
        const auto d = housing (x, y);
        // The early return shows that distances are negative inside. Only a band from 7 editor
        // pixels inside to 0.5 image pixels outside is shaded.
        if (d > 0.5f || d < -7.0f * kS)
            return Rgba { 0, 0, 0, 0 };
        const auto band = smooth (-5.0f * kS, -0.5f * kS, d) * cover (d);
        // The sign is negated because normalY is +1 for downward-facing edges. Top edges get a
        // white highlight of up to 0.10, and bottom edges get black of up to 0.45.
        const auto facing = -normalY (housing, x, y);
        return facing > 0.0f ? Rgba::hex (0xffffff, 0.10f * band * facing)
                             : Rgba::hex (0x000000, 0.45f * band * -facing);
    });
    // Adding 0.75 moves the 1.5-pixel dark outline inward, so it sits just inside the housing
    // edge.
    canvas.layer ([&] (float x, float y) { return Rgba::hex (0x000000, 0.85f * stroke (housing (x, y) + 0.75f, 1.5f)); });

    // Groove under the header band and the band's shadow on the plate below.
    canvas.layer ([&] (float x, float y)
    {
        // Insetting by 2 editor pixels keeps the groove and its shadow off the outer bevel.
        const auto inside = cover (housing (x, y) + 2.0f * kS);
        const auto grooveY = kHeaderBottom * kS;
        // The dark groove is 3 image pixels wide, centred 1.5 pixels above row 156.
        const auto dark = stroke (y - (grooveY - 1.5f), 3.0f);
        // The header's shadow starts at 0.35 and falls by a factor of e every 10 image pixels
        // below the groove.
        const auto below = y > grooveY ? 0.35f * std::exp (-(y - grooveY) / (5.0f * kS)) : 0.0f;
        return Rgba::hex (0x000000, inside * std::max (0.9f * dark, below));
    });
    canvas.layer ([&] (float x, float y)
    {
        const auto inside = cover (housing (x, y) + 2.0f * kS);
        // A faint highlight sits 4 image pixels above the groove, on the header's lower edge.
        return Rgba::hex (0xffffff, inside * 0.09f * stroke (y - (kHeaderBottom * kS - 4.0f), 1.2f));
    });
}

void paintPanel (Canvas& canvas, const Box& panel, Rgba glowColour, float glowX, float glowY, float glowRadius, float glowStrength)
{
    const auto d = [&] (float x, float y) { return boxDistance (panel, x, y); };
    // The copy moved 5 editor pixels down casts the inner shadow. Its top edge lies inside the
    // opening, while its lower edge falls outside.
    const Box shifted { panel.left, panel.top + 5.0f, panel.right, panel.bottom + 5.0f, panel.radius };

    // Chamfer around the opening: light on the lower lip, dark on the upper.
    canvas.layer ([&] (float x, float y)
    {
        const auto dist = d (x, y);
        if (dist < -1.0f || dist > 4.0f * kS)
            return Rgba { 0, 0, 0, 0 };
        // cover(-dist) selects the area outside the opening, limited to about 2.5 editor pixels
        // from its edge.
        const auto band = cover (-dist) * (1.0f - smooth (0.0f, 2.5f * kS, dist));
        // Unlike the housing bevel, the sign is not negated here, because this is a recess. Lower
        // lips face down and are lit, while upper lips are shaded.
        const auto facing = normalY (d, x, y);
        return facing > 0.0f ? Rgba::hex (0xffffff, 0.11f * band * facing)
                             : Rgba::hex (0x000000, 0.35f * band * -facing);
    });

    canvas.layer ([&] (float x, float y)
    {
        const auto dist = d (x, y);
        // The 1-pixel margin outside lets the floor's edge antialias.
        if (dist > 1.0f)
            return Rgba { 0, 0, 0, 0 };

        // v runs from 0 at the panel's top to 1 at its bottom, and selects the floor gradient.
        const auto v = (y / kS - panel.top) / (panel.bottom - panel.top);
        auto c = Rgba::hex (0x07080b).mixedWith (Rgba::hex (0x0b0c11), v);
        const auto grain = brushed (x, y, 23, kS) * 0.014f;
        c = { c.r + grain, c.g + grain, c.b + grain, 1.0f };

        // A faint coloured light falling on the panel's floor.
        const auto r = std::hypot (x / kS - glowX, (y / kS - glowY) * 1.25f) / glowRadius;
        // The falloff is quadratic. At half the radius, the left panel's glow is 0.22 * 0.25 =
        // 0.055.
        const auto glow = glowStrength * std::pow (std::max (0.0f, 1.0f - r), 2.0f);
        c = c.mixedWith (glowColour, glow);

        return c.withAlpha (cover (dist));
    });

    // Inner shadow cast by the upper wall, and a general darkening at the walls.
    canvas.layer ([&] (float x, float y)
    {
        const auto dist = d (x, y);
        if (dist > 1.0f)
            return Rgba { 0, 0, 0, 0 };
        const auto fromShifted = boxDistance (shifted, x, y);
        // -fromShifted grows with depth inside the shifted box, so the cast shadow is strongest
        // near that box's edge. The 5-pixel offset widens it under the top wall.
        const auto cast = 1.0f - smooth (-14.0f * kS, 2.0f * kS, -fromShifted);
        const auto wall = 1.0f - smooth (0.0f, 9.0f * kS, -dist);
        // The two shadows add together but are capped at full black.
        return Rgba::hex (0x000000, cover (dist) * std::min (1.0f, 0.65f * cast + 0.3f * wall));
    });

    // Lit wall along the bottom of the opening.
    canvas.layer ([&] (float x, float y)
    {
        const auto dist = d (x, y);
        if (dist > 0.5f || dist < -3.0f * kS)
            return Rgba { 0, 0, 0, 0 };
        const auto facing = normalY (d, x, y);
        // Only downward-facing walls (facing > 0) are lit. The stroke is centred 1 editor pixel
        // inside the opening.
        return Rgba::hex (0x9aa3b5, 0.16f * std::max (0.0f, facing) * stroke (dist + 1.0f * kS, 1.6f * kS));
    });
}

void paintVioletLine (Canvas& canvas)
{
    canvas.layer ([] (float x, float y)
    {
        const auto yu = y / kS;
        // Pixels more than 16 editor pixels from the line are skipped, which avoids evaluating
        // their distance.
        if (std::abs (x / kS - kVioletLineX) > 16.0f || yu < kVioletLineTop - 16.0f || yu > kVioletLineBottom + 16.0f)
            return Rgba { 0, 0, 0, 0 };
        const auto dist = segment (x, y, kVioletLineX * kS, kVioletLineTop * kS, kVioletLineX * kS, kVioletLineBottom * kS);
        // The line fades in over 40 editor pixels at each end. The bottom ramp's edges are given
        // in reverse order.
        const auto fade = smooth (kVioletLineTop, kVioletLineTop + 40.0f, yu) * smooth (kVioletLineBottom, kVioletLineBottom - 40.0f, yu);
        const auto glow = 0.32f * halo (dist - 0.75f * kS, 7.0f * kS);
        const auto core = cover (dist - 0.75f * kS);
        const auto violet = Rgba::hex (0x8a43ff), bright = Rgba::hex (0xc9a2ff);
        const auto c = violet.mixedWith (bright, core);
        return c.withAlpha (fade * std::max (glow, core));
    });
}

void paintScrew (Canvas& canvas, const Screw& screw)
{
    const auto cx = screw.x * kS, cy = screw.y * kS, r = kScrewRadius * kS;
    const auto cosT = std::cos (screw.turn), sinT = std::sin (screw.turn);

    // With r = 14 image pixels, the box extends 30.8 pixels from the centre. That contains the
    // 17.08-pixel countersink and its shadow.
    const auto within = [&] (float x, float y) { return std::abs (x - cx) < r * 2.2f && std::abs (y - cy) < r * 2.2f; };

    // Countersink and the head's soft shadow.
    canvas.layer ([&] (float x, float y)
    {
        if (! within (x, y))
            return Rgba { 0, 0, 0, 0 };
        const auto sink = cover (circle (x, y, cx, cy, r * 1.22f));
        // The shadow circle is moved 0.15 r downwards, so it shows mainly below the head.
        const auto shadow = 0.7f * halo (circle (x, y, cx, cy + 0.15f * r, r), 0.45f * r);
        return Rgba::hex (0x030304, std::max (0.8f * sink, shadow));
    });
    canvas.layer ([&] (float x, float y)
    {
        if (! within (x, y))
            return Rgba { 0, 0, 0, 0 };
        // facing is positive below the centre, so only the countersink's lower edge gets the
        // highlight.
        const auto facing = (y - cy) / (1.22f * r);
        return Rgba::hex (0xffffff, 0.12f * std::max (0.0f, facing) * stroke (circle (x, y, cx, cy, r * 1.22f), 1.4f));
    });

    // Domed head, lit from the upper left, with spun grain.
    canvas.layer ([&] (float x, float y)
    {
        if (! within (x, y))
            return Rgba { 0, 0, 0, 0 };
        const auto dist = circle (x, y, cx, cy, r);
        // The light's centre is offset up and to the left of the head's centre.
        const auto lx = (x - (cx - 0.35f * r)) / r, ly = (y - (cy - 0.4f * r)) / r;
        const auto light = clamp01 (1.0f - 0.55f * std::hypot (lx, ly));
        auto c = Rgba::hex (0x1c1e22).mixedWith (Rgba::hex (0x9ca2ad), std::pow (light, 1.6f));
        const auto specular = std::pow (clamp01 (1.0f - 1.6f * std::hypot (lx, ly)), 3.0f);
        c = c.mixedWith (Rgba::hex (0xe8ecf2), 0.5f * specular);
        const auto grain = spun (x, y, cx, cy, 31, kS) * 0.05f;
        c = { c.r + grain, c.g + grain, c.b + grain, 1.0f };
        const auto rim = stroke (dist + 0.6f, 1.2f);
        c = c.mixedWith (Rgba::hex (0x0b0c0e), 0.6f * rim);
        return c.withAlpha (cover (dist));
    });

    // Cross recess with a lit lower edge.
    canvas.layer ([&] (float x, float y)
    {
        if (! within (x, y))
            return Rgba { 0, 0, 0, 0 };
        const auto slot = [&] (float px, float py)
        {
            // Coordinates are rotated by turn radians, so the cross is tilted differently on each
            // screw.
            const auto u = (px - cx) * cosT + (py - cy) * sinT;
            const auto v = -(px - cx) * sinT + (py - cy) * cosT;
            const auto arm = 0.58f * r, half = 0.11f * r;
            return std::min (segment (u, v, -arm, 0.0f, arm, 0.0f), segment (u, v, 0.0f, -arm, 0.0f, arm)) - half;
        };
        // Sampling the slot 1.2 pixels higher shifts the shape down. Subtracting the real slot
        // leaves a thin lit band below the slot's lower edges.
        const auto lit = cover (slot (x, y - 1.2f)) * (1.0f - cover (slot (x, y)));
        const auto dark = cover (slot (x, y));
        // Wherever the recess itself covers the pixel, the dark recess takes precedence over the
        // lit band.
        if (dark > 0.0f)
            return Rgba::hex (0x060607, dark);
        return Rgba::hex (0xc9ced6, 0.35f * lit);
    });
}

void paintVents (Canvas& canvas, float startX)
{
    const auto slot = [&] (float x, float y)
    {
        // Starting at 1e9, the minimum over every vent's capsule distance yields their union.
        auto best = 1.0e9f;
        for (int i = 0; i < kVentCount; ++i)
        {
            const auto vx = (startX + (float) i * kVentPitch) * kS;
            best = std::min (best, segment (x, y, vx, kVentTop * kS, vx, kVentBottom * kS) - 0.5f * kVentWidth * kS);
        }
        return best;
    };
    // The bounds are padded 6 editor pixels sideways and 8 vertically. For the left group this is
    // x 92..314 in image pixels.
    const auto left = (startX - 6.0f) * kS, right = (startX + (float) kVentCount * kVentPitch + 6.0f) * kS;
    const auto within = [&] (float x, float y) { return x > left && x < right && y > (kVentTop - 8.0f) * kS && y < (kVentBottom + 8.0f) * kS; };

    canvas.layer ([&] (float x, float y)
    {
        if (! within (x, y))
            return Rgba { 0, 0, 0, 0 };
        // This uses the same shifted-sample trick as the screw recess, producing a highlight under
        // each slot's lower end.
        const auto lip = cover (slot (x, y - 1.6f)) * (1.0f - cover (slot (x, y)));
        return Rgba::hex (0xffffff, 0.10f * lip);
    });
    canvas.layer ([&] (float x, float y)
    {
        if (! within (x, y))
            return Rgba { 0, 0, 0, 0 };
        const auto dist = slot (x, y);
        // depth goes from 0 at the vent top to 1 at the bottom, and squaring it keeps the slot
        // dark until near the bottom.
        const auto depth = clamp01 ((y / kS - kVentTop) / (kVentBottom - kVentTop));
        const auto c = Rgba::hex (0x010102).mixedWith (Rgba::hex (0x0c0d10), depth * depth);
        return c.withAlpha (cover (dist));
    });
}
}

Canvas paintBackground()
{
    // The 960 x 696 editor becomes 1920 x 1392 image pixels.
    Canvas canvas (960 * kScale, 696 * kScale);

    // Order matters because each layer composites over the earlier ones. The panels go over the
    // housing, the screws and vents go over both, and the vignette darkens everything.
    paintHousing (canvas);
    paintPanel (canvas, kLeftPanel, Rgba::hex (0x2b1b5e), 341.0f, 300.0f, 330.0f, 0.22f);
    paintPanel (canvas, kRightPanel, Rgba::hex (0x0f3a4f), 811.0f, 330.0f, 200.0f, 0.12f);
    paintVioletLine (canvas);

    for (const auto& screw : kScrews)
        paintScrew (canvas, screw);

    paintVents (canvas, kVentLeftStart);
    paintVents (canvas, kVentRightStart);

    // A gentle vignette towards the corners.
    const auto w = (float) canvas.getWidth(), h = (float) canvas.getHeight();
    canvas.layer ([&] (float x, float y)
    {
        // u and v run from -1 to 1. The darkening ramps between u² + v² = 0.5 and 1.5, and the
        // corners reach 2, which is beyond that ramp.
        const auto u = (x / w - 0.5f) * 2.0f, v = (y / h - 0.5f) * 2.0f;
        return Rgba::hex (0x000000, 0.18f * smooth (0.5f, 1.5f, u * u + v * v));
    });
    return canvas;
}
