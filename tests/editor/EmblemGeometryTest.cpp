/*
 * Tests the emblem geometry builders against fixed shapes: polylines and polygons from point
 * lists, the wing paths with their sub-path and point counts, the left-right mirror rule x to 800
 * - x, and the fixed, symmetric body. subPathsOf splits a path made only of lines into sub-paths
 * so the tests can compare point lists exactly. sizesOf reduces them to point counts, and mirrored
 * reflects points the same way the builders do.
 */
#include "editor/EmblemGeometry.h"

#include <gtest/gtest.h>

namespace
{
    using Points = std::vector<juce::Point<float>>;

    // One sub-path: its start point, then every lineTo point, and whether a closePath ended it.
    struct SubPath
    {
        Points points;
        bool closed = false;
    };

    // A path made only of straight lines, split into its sub-paths.
    std::vector<SubPath> subPathsOf (const juce::Path& path)
    {
        std::vector<SubPath> result;

        for (juce::Path::Iterator it (path); it.next();)
        {
            // A start element opens a new entry; line and close elements change the most recent
            // one.
            if (it.elementType == juce::Path::Iterator::startNewSubPath)
                result.push_back ({ { { it.x1, it.y1 } }, false });
            else if (it.elementType == juce::Path::Iterator::lineTo)
                result.back().points.push_back ({ it.x1, it.y1 });
            else if (it.elementType == juce::Path::Iterator::closePath)
                result.back().closed = true;
            else
                ADD_FAILURE() << "unexpected curve in an emblem path";
        }

        return result;
    }

    std::vector<size_t> sizesOf (const std::vector<SubPath>& subPaths)
    {
        std::vector<size_t> sizes;
        for (const auto& s : subPaths)
            sizes.push_back (s.points.size());
        return sizes;
    }

    Points mirrored (Points points)
    {
        // Reflects across x = 400: 10 becomes 790, and 394 becomes 406.
        for (auto& p : points)
            p.x = 800.0f - p.x;
        return points;
    }
}

TEST (EmblemGeometry, AppendPolylineAddsOneOpenSubPathAndMirrorsEveryPoint)
{
    const Points points { { 10, 20 }, { 30, 40 }, { 50, 60 } };

    juce::Path plain;
    appendPolyline (plain, points, false);
    const auto plainParts = subPathsOf (plain);
    ASSERT_EQ (plainParts.size(), 1u);
    // Without mirroring, the points come back exactly as given, and the sub-path stays open.
    EXPECT_EQ (plainParts[0].points, points);
    EXPECT_FALSE (plainParts[0].closed);

    juce::Path mirror;
    appendPolyline (mirror, points, true);
    const auto mirrorParts = subPathsOf (mirror);
    ASSERT_EQ (mirrorParts.size(), 1u);
    // x = 10, 30 and 50 map to 790, 770 and 750, and y is unchanged.
    EXPECT_EQ (mirrorParts[0].points, (Points { { 790, 20 }, { 770, 40 }, { 750, 60 } }));

    appendPolyline (plain, points, false);
    EXPECT_EQ (subPathsOf (plain).size(), 2u) << "a second call starts a new sub-path";
}

TEST (EmblemGeometry, PolygonPathIsOneClosedSubPath)
{
    // With true the polygon is mirrored too, so x = 1 becomes 799.
    const auto parts = subPathsOf (makePolygonPath ({ { 1, 2 }, { 3, 4 }, { 5, 7 } }, true));
    ASSERT_EQ (parts.size(), 1u);
    EXPECT_TRUE (parts[0].closed);
    EXPECT_EQ (parts[0].points, (Points { { 799, 2 }, { 797, 4 }, { 795, 7 } }));
}

TEST (EmblemGeometry, EmptyPointListsBuildNothing)
{
    juce::Path path;
    appendPolyline (path, {}, false);
    EXPECT_TRUE (path.isEmpty());

    const auto polygon = makePolygonPath ({}, true);
    EXPECT_TRUE (polygon.isEmpty());
    EXPECT_TRUE (subPathsOf (polygon).empty()) << "no lone close marker";
}

TEST (EmblemGeometry, WingPathsHaveTheirSubPathStructure)
{
    const auto wing = makeWingGeometry (false);

    const auto membrane = subPathsOf (wing.membrane);
    ASSERT_EQ (membrane.size(), 1u);
    EXPECT_TRUE (membrane[0].closed);
    // The membrane is one closed outline of 12 points.
    EXPECT_EQ (membrane[0].points.size(), 12u);

    const auto edges = subPathsOf (wing.edges);
    EXPECT_EQ (sizesOf (edges), (std::vector<size_t> { 7, 6 }));
    EXPECT_EQ (sizesOf (subPathsOf (wing.veins)), (std::vector<size_t> { 7, 7, 2, 2, 2 }));
    EXPECT_EQ (sizesOf (subPathsOf (wing.fineVeins)), (std::vector<size_t> { 6, 2, 3 }));
    EXPECT_EQ (sizesOf (subPathsOf (wing.traces)), (std::vector<size_t> { 4, 4 }));

    for (const auto* path : { &wing.edges, &wing.veins, &wing.fineVeins, &wing.traces })
        for (const auto& part : subPathsOf (*path))
            EXPECT_FALSE (part.closed);

    // The membrane is the upper edge followed by the lower edge without its last point.
    Points outline = edges[0].points;
    // Dropping the lower edge's last point, the root again, leaves 7 + 6 - 1 = 12 points for the
    // closed outline.
    outline.insert (outline.end(), edges[1].points.begin(), edges[1].points.end() - 1);
    EXPECT_EQ (membrane[0].points, outline);
}

TEST (EmblemGeometry, MembranesSpanTheirSideOfTheAxis)
{
    struct Case { bool mirrored; juce::Rectangle<float> bounds; juce::Point<float> first; };
    // Mirroring the box at x 73, width 321 (right edge 394) gives x 800 - 394 = 406; the first
    // membrane point is the root, at x 394 or 406.
    const Case cases[] {
        { false, { 73.0f, 37.0f, 321.0f, 260.0f }, { 394.0f, 179.0f } },
        { true, { 406.0f, 37.0f, 321.0f, 260.0f }, { 406.0f, 179.0f } },
    };

    for (const auto& c : cases)
    {
        const auto wing = makeWingGeometry (c.mirrored);
        EXPECT_EQ (wing.membrane.getBounds(), c.bounds) << "mirrored " << c.mirrored;
        EXPECT_EQ (subPathsOf (wing.membrane)[0].points.front(), c.first) << "mirrored " << c.mirrored;
    }
}

TEST (EmblemGeometry, EdgePointsAreBothEdgesWithTheRootFirstAndLast)
{
    struct Case { bool mirrored; juce::Point<float> root; };

    for (const auto c : { Case { false, { 394.0f, 179.0f } }, Case { true, { 406.0f, 179.0f } } })
    {
        const auto wing = makeWingGeometry (c.mirrored);
        // 13 = 7 upper-edge points plus 6 lower-edge points; the root opens the upper edge and
        // closes the lower one, and appears only there.
        ASSERT_EQ (wing.edgePoints.size(), 13u);
        EXPECT_EQ (wing.edgePoints.front(), c.root);
        EXPECT_EQ (wing.edgePoints.back(), c.root);
        EXPECT_EQ (std::count (wing.edgePoints.begin(), wing.edgePoints.end(), c.root), 2);

        const auto edges = subPathsOf (wing.edges);
        Points both = edges[0].points;
        both.insert (both.end(), edges[1].points.begin(), edges[1].points.end());
        EXPECT_EQ (wing.edgePoints, both);
    }
}

TEST (EmblemGeometry, RightWingIsTheLeftWingMirroredPointForPoint)
{
    const auto left = makeWingGeometry (false);
    const auto right = makeWingGeometry (true);

    const std::pair<const juce::Path*, const juce::Path*> paths[] {
        { &left.membrane, &right.membrane }, { &left.edges, &right.edges }, { &left.veins, &right.veins },
        { &left.fineVeins, &right.fineVeins }, { &left.traces, &right.traces },
    };

    for (const auto& [l, r] : paths)
    {
        const auto leftParts = subPathsOf (*l);
        const auto rightParts = subPathsOf (*r);
        ASSERT_EQ (leftParts.size(), rightParts.size());

        for (size_t i = 0; i < leftParts.size(); ++i)
        {
            // Points must match in order, so sub-paths have to be built in the same sequence on
            // both sides.
            EXPECT_EQ (mirrored (leftParts[i].points), rightParts[i].points);
            EXPECT_EQ (leftParts[i].closed, rightParts[i].closed);
        }
    }

    EXPECT_EQ (mirrored (left.edgePoints), right.edgePoints);
}

TEST (EmblemGeometry, BodyIsFixedAndSymmetric)
{
    const auto body = makeBodyGeometry();
    // The head sits on the mirror axis at x = 400.
    EXPECT_EQ (body.headCentre, juce::Point<float> (400.0f, 105.0f));
    EXPECT_EQ (body.headRadius, 4.0f);

    const auto outline = subPathsOf (body.outline);
    ASSERT_EQ (outline.size(), 1u);
    EXPECT_TRUE (outline[0].closed);
    // The outline spans x 383 to 417, centred on x = 400.
    EXPECT_EQ (body.outline.getBounds(), juce::Rectangle<float> (383.0f, 123.0f, 34.0f, 182.0f));

    const auto detail = subPathsOf (body.detail);
    EXPECT_EQ (sizesOf (detail), (std::vector<size_t> { 2, 2, 2, 2, 6, 2, 2 }));
    EXPECT_EQ (detail[0].points, (Points { { 389, 121 }, { 376, 99 } }));
    EXPECT_EQ (detail[6].points, (Points { { 388, 226 }, { 412, 226 } }));

    // Every detail point has its mirror image somewhere in the detail.
    Points all;
    for (const auto& part : detail)
        all.insert (all.end(), part.points.begin(), part.points.end());
    // The search covers the whole flattened list, so a point's mirror may lie in another stroke:
    // for example, (389, 121) needs (411, 121).
    for (const auto& p : mirrored (all))
        EXPECT_NE (std::find (all.begin(), all.end(), p), all.end()) << p.toString();

    // A second build must give identical paths, so the builder keeps no state between calls.
    const auto again = makeBodyGeometry();
    EXPECT_EQ (again.detail, body.detail);
    EXPECT_EQ (again.outline, body.outline);
}
