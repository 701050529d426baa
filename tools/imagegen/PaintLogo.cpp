// The maker's logo: a white line drawing of a moth with spread wings, in
// straight strokes of two weights, on a transparent ground.

#include "Artwork.h"
#include "Shapes.h"

#include <vector>

using namespace shapes;

namespace
{
constexpr float kWidth = 592.0f, kHeight = 380.0f;
constexpr float kAxis = 0.5f * kWidth;
constexpr float kDrop = 12.0f;          // moves the drawing down to centre it
constexpr float kHeavy = 16.0f, kLight = 8.0f;

struct Point { float x, y; };
struct Stroke { Point a, b; float weight; };

// Right half of the drawing; the left half mirrors it about the axis.
std::vector<Stroke> rightHalf()
{
    std::vector<Stroke> s;
    const auto poly = [&] (std::initializer_list<Point> points, float weight)
    {
        const std::vector<Point> p (points);
        for (size_t i = 0; i < p.size(); ++i)
            s.push_back ({ p[i], p[(i + 1) % p.size()], weight });
    };

    poly ({ { 300, 122 }, { 568, 38 }, { 538, 150 }, { 300, 166 } }, kHeavy);   // forewing
    poly ({ { 301, 180 }, { 520, 196 }, { 450, 318 }, { 313, 228 } }, kHeavy);  // hindwing

    s.push_back ({ { 300, 138 }, { 536, 80 }, kLight });                         // forewing veins
    s.push_back ({ { 300, 152 }, { 546, 108 }, kLight });
    s.push_back ({ { 424, 96 }, { 432, 158 }, kLight });
    s.push_back ({ { 306, 196 }, { 494, 232 }, kLight });                        // hindwing veins
    s.push_back ({ { 310, 212 }, { 426, 284 }, kLight });

    s.push_back ({ { 304, 72 }, { 346, 28 }, kLight });                          // antenna
    s.push_back ({ { 346, 28 }, { 376, 20 }, kLight });
    return s;
}

std::vector<Stroke> body()
{
    return {
        { { kAxis, 68 }, { 310, 84 }, kHeavy }, { { 310, 84 }, { kAxis, 100 }, kHeavy },     // head
        { { kAxis, 100 }, { 282, 84 }, kHeavy }, { { 282, 84 }, { kAxis, 68 }, kHeavy },
        { { kAxis, 100 }, { kAxis, 176 }, kHeavy },                                          // thorax
        { { kAxis, 176 }, { 318, 240 }, kHeavy }, { { 318, 240 }, { kAxis, 340 }, kHeavy },  // abdomen
        { { kAxis, 340 }, { 274, 240 }, kHeavy }, { { 274, 240 }, { kAxis, 176 }, kHeavy },
        { { 284, 212 }, { 308, 212 }, kLight }, { { 280, 262 }, { 312, 262 }, kLight },      // segments
        { { 286, 298 }, { 306, 298 }, kLight },
    };
}
}

Canvas paintLogo()
{
    auto strokes = body();
    for (const auto& s : rightHalf())
    {
        strokes.push_back (s);
        strokes.push_back ({ { 2.0f * kAxis - s.a.x, s.a.y }, { 2.0f * kAxis - s.b.x, s.b.y }, s.weight });
    }

    Canvas canvas ((int) kWidth, (int) kHeight);
    canvas.layer ([&] (float x, float y)
    {
        auto d = 1.0e9f;
        for (const auto& s : strokes)
            d = std::min (d, segment (x, y - kDrop, s.a.x, s.a.y, s.b.x, s.b.y) - 0.5f * s.weight);
        return Rgba::hex (0xffffff, cover (d));
    });
    return canvas;
}
