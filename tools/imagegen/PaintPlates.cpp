// The button and selector plates: dark brushed metal, one unlit with a grey
// inner outline, one lit with a glowing light-blue outline and halo. Both are
// drawn through the same face area (x 40..560, y 45..175).

#include "Artwork.h"
#include "Shapes.h"

using namespace shapes;

namespace
{
struct Box { float left, top, right, bottom, radius; };

float distanceTo (const Box& b, float x, float y)
{
    return roundRect (x, y, b.left, b.top, b.right, b.bottom, b.radius);
}

// Brushed face shared by both plates; tint shifts it towards blue.
Rgba plateFace (const Box& body, float x, float y, Rgba tint, float tintAmount)
{
    const auto v = (y - body.top) / (body.bottom - body.top);
    auto c = Rgba::hex (0x2b2e35).mixedWith (Rgba::hex (0x131418), smooth (0.0f, 1.0f, v));
    const auto sheen = 0.035f * std::exp (-std::pow ((v - 0.28f) * 4.5f, 2.0f));
    const auto grain = brushed (x, y, 41) * 0.07f;
    c = { c.r + grain + sheen, c.g + grain + sheen, c.b + grain * 1.1f + sheen * 1.1f, 1.0f };
    return c.mixedWith (tint, tintAmount);
}

void paintBody (Canvas& canvas, const Box& body, Rgba tint, float tintAmount)
{
    const auto d = [&] (float x, float y) { return distanceTo (body, x, y); };

    canvas.layer ([&] (float x, float y)
    {
        return plateFace (body, x, y, tint, tintAmount).withAlpha (cover (d (x, y)));
    });

    // Bevel: a dark edge all round, a fine highlight along the top.
    canvas.layer ([&] (float x, float y)
    {
        const auto dist = d (x, y);
        return Rgba::hex (0x050608, 0.75f * cover (dist) * smooth (-5.0f, -1.5f, dist));
    });
    canvas.layer ([&] (float x, float y)
    {
        const auto dist = d (x, y);
        const auto topness = clamp01 ((body.top + body.radius * 1.5f - y) / (body.radius * 1.5f));
        return Rgba::hex (0xffffff, 0.22f * topness * stroke (dist + 2.2f, 1.3f));
    });
}
}

Canvas paintPlateOff()
{
    Canvas canvas (612, 225);
    const Box body { 15.0f, 34.0f, 598.0f, 192.0f, 30.0f };
    const Box outline { 28.0f, 47.0f, 585.0f, 179.0f, 19.0f };

    // Soft contact shadow in the transparent margin.
    canvas.layer ([&] (float x, float y)
    {
        return Rgba::hex (0x000000, 0.5f * halo (distanceTo (body, x, y - 3.0f), 9.0f));
    });

    paintBody (canvas, body, Rgba::hex (0x000000), 0.0f);

    // Engraved light-grey inner outline: a dark cut with its lit lower edge.
    canvas.layer ([&] (float x, float y)
    {
        return Rgba::hex (0x000000, 0.55f * stroke (distanceTo (outline, x, y) + 1.2f, 2.0f));
    });
    canvas.layer ([&] (float x, float y)
    {
        return Rgba::hex (0xb4bac4, 0.8f * stroke (distanceTo (outline, x, y), 2.2f));
    });
    return canvas;
}

Canvas paintPlateOn()
{
    Canvas canvas (631, 225);
    const Box body { 38.0f, 43.0f, 599.0f, 178.0f, 27.0f };
    const Box outline { 44.0f, 49.0f, 593.0f, 172.0f, 22.0f };
    const auto cyan = Rgba::hex (0x42d6ff), cyanLight = Rgba::hex (0x78e5ff), core = Rgba::hex (0xd8f8ff);

    // Halo around the plate.
    canvas.layer ([&] (float x, float y)
    {
        const auto dist = distanceTo (body, x, y);
        return cyan.withAlpha (0.5f * halo (dist, 24.0f) * (1.0f - cover (dist + 2.0f)));
    });

    paintBody (canvas, body, Rgba::hex (0x0a2a3a), 0.18f);

    // Light from the outline spilling onto the face.
    canvas.layer ([&] (float x, float y)
    {
        const auto dist = distanceTo (outline, x, y);
        return cyan.withAlpha (dist < 0.0f ? 0.28f * halo (-dist, 20.0f) : 0.0f);
    });

    // Glowing outline: a wide soft glow, then the bright core.
    canvas.layer ([&] (float x, float y)
    {
        const auto dist = std::abs (distanceTo (outline, x, y)) - 1.8f;
        return cyanLight.withAlpha (0.85f * halo (dist, 7.0f) * cover (distanceTo (body, x, y)));
    });
    canvas.layer ([&] (float x, float y)
    {
        return core.withAlpha (stroke (distanceTo (outline, x, y), 3.4f));
    });
    return canvas;
}
