#pragma once

#include "editor/BodyGeometry.h"
#include "editor/WingGeometry.h"

#include <vector>

// Builders of the emblem's fixed shapes. Mirroring maps (x, y) to (800 - x, y),
// which turns the left wing into the right one.

// Appends the points as one open sub-path; an empty list adds nothing.
void appendPolyline (juce::Path& path, const std::vector<juce::Point<float>>& points, bool mirror);

// The points as one closed sub-path; empty for an empty list.
juce::Path makePolygonPath (const std::vector<juce::Point<float>>& points, bool mirror);

// The left wing, or the right wing when mirrored.
WingGeometry makeWingGeometry (bool mirrored);

BodyGeometry makeBodyGeometry();
