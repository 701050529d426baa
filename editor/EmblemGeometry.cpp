/*
 * Turns fixed point lists for the left wing and the body, in design units, into JUCE paths.
 * appendPolyline is the one primitive: every builder adds open sub-paths through it, and
 * makePolygonPath closes one. makeWingGeometry builds either wing from the same lists by mapping
 * each point as it is added. It keeps membrane, edges, veins, fine veins and traces in separate
 * paths and also collects the edge vertices as plain points. makeBodyGeometry never mirrors,
 * because its lists already hold both sides.
 */
#include "editor/EmblemGeometry.h"

namespace
{
    using Points = std::vector<juce::Point<float>>;

    constexpr float designWidth = 800.0f;

    // Mirroring reflects x about designWidth and never changes y: the wing root (394, 179) becomes
    // (406, 179).
    juce::Point<float> mapPoint (juce::Point<float> p, bool mirror)
    {
        return mirror ? juce::Point<float> (designWidth - p.x, p.y) : p;
    }

    // Left wing, design units.
    const Points wingMembrane { { 394, 179 }, { 350, 125 }, { 301, 76 }, { 218, 37 }, { 105, 51 }, { 144, 112 },
                                { 205, 146 }, { 145, 157 }, { 73, 215 }, { 157, 297 }, { 267, 255 }, { 345, 210 } };
    // Together the two edges hold all of the membrane's points, but as two open strokes: nothing
    // joins (205, 146) to (145, 157), and the lower edge ends back at the root.
    const Points wingUpperEdge { { 394, 179 }, { 350, 125 }, { 301, 76 }, { 218, 37 }, { 105, 51 }, { 144, 112 }, { 205, 146 } };
    const Points wingLowerEdge { { 145, 157 }, { 73, 215 }, { 157, 297 }, { 267, 255 }, { 345, 210 }, { 394, 179 } };

    // Each entry is one open polyline. A polyline may revisit points, as the first one returns to
    // (394, 179) midway, so it still draws as one connected stroke.
    const Points wingVeins[] {
        { { 394, 179 }, { 301, 76 }, { 205, 146 }, { 394, 179 }, { 218, 37 }, { 144, 112 }, { 301, 76 } },
        { { 394, 179 }, { 145, 157 }, { 157, 297 }, { 267, 255 }, { 145, 157 }, { 73, 215 }, { 267, 255 } },
        { { 345, 210 }, { 157, 297 } },
        { { 205, 146 }, { 144, 112 } },
        { { 145, 157 }, { 205, 146 } },
    };

    const Points wingFineVeins[] {
        { { 218, 37 }, { 256, 115 }, { 205, 146 }, { 267, 255 }, { 205, 146 }, { 157, 297 } },
        { { 105, 51 }, { 217, 139 } },
        { { 73, 215 }, { 199, 235 }, { 267, 255 } },
    };

    const Points wingTraces[] {
        { { 386, 174 }, { 301, 82 }, { 219, 45 }, { 115, 56 } },
        { { 383, 188 }, { 265, 247 }, { 157, 288 }, { 82, 216 } },
    };

    // Body, design units. Lines 1-4 are the antennae, drawn before the outline
    // is built; lines 5-7 follow it.
    const Points bodyAntennae[] {
        { { 389, 121 }, { 376, 99 } },
        { { 411, 121 }, { 424, 99 } },
        { { 376, 99 }, { 367, 92 } },
        { { 424, 99 }, { 433, 92 } },
    };
    const Points bodyOutline { { 400, 123 }, { 383, 147 }, { 389, 282 }, { 400, 305 }, { 411, 282 }, { 417, 147 } };
    const Points bodyLines[] {
        { { 400, 123 }, { 390, 154 }, { 400, 175 }, { 410, 154 }, { 400, 123 }, { 400, 305 } },
        { { 389, 282 }, { 411, 282 } },
        { { 388, 226 }, { 412, 226 } },
    };
}

// Each call starts a new sub-path, so polylines added to the same path one after another are never
// joined by a line.
void appendPolyline (juce::Path& path, const std::vector<juce::Point<float>>& points, bool mirror)
{
    if (points.empty())
        return;

    path.startNewSubPath (mapPoint (points.front(), mirror));

    for (size_t i = 1; i < points.size(); ++i)
        path.lineTo (mapPoint (points[i], mirror));
}

// Closing adds the segment from the last point back to the first; for the body outline that
// segment runs from (417, 147) to (400, 123).
juce::Path makePolygonPath (const std::vector<juce::Point<float>>& points, bool mirror)
{
    juce::Path path;
    appendPolyline (path, points, mirror);
    path.closeSubPath();
    return path;
}

WingGeometry makeWingGeometry (bool mirrored)
{
    WingGeometry wing;

    wing.membrane = makePolygonPath (wingMembrane, mirrored);

    appendPolyline (wing.edges, wingUpperEdge, mirrored);
    appendPolyline (wing.edges, wingLowerEdge, mirrored);

    // The upper edge's 7 points are stored before the lower edge's 6, already mirrored. (394, 179)
    // is in both lists, so it is stored twice among the 13 points that spawnParticle picks from
    // uniformly.
    for (const auto* edge : { &wingUpperEdge, &wingLowerEdge })
        for (auto p : *edge)
            wing.edgePoints.push_back (mapPoint (p, mirrored));

    // Veins, fine veins and traces each go into their own path, so the painter can stroke each
    // with its own colour and style.
    for (const auto& vein : wingVeins)
        appendPolyline (wing.veins, vein, mirrored);

    for (const auto& vein : wingFineVeins)
        appendPolyline (wing.fineVeins, vein, mirrored);

    for (const auto& trace : wingTraces)
        appendPolyline (wing.traces, trace, mirrored);

    return wing;
}

BodyGeometry makeBodyGeometry()
{
    BodyGeometry body;

    // Antennae and the remaining body lines both go into the same detail path, once before and
    // once after the outline is built; only the outline gets a path of its own.
    for (const auto& line : bodyAntennae)
        appendPolyline (body.detail, line, false);

    body.outline = makePolygonPath (bodyOutline, false);

    for (const auto& line : bodyLines)
        appendPolyline (body.detail, line, false);

    return body;
}
