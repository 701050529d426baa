#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// One wing of the emblem in the 800 x 360 design space, built once by
// makeWingGeometry and only read afterwards.
struct WingGeometry
{
    juce::Path membrane;                         // closed outline of the wing's surface
    juce::Path edges;                            // upper and lower edge, open
    juce::Path veins;
    juce::Path fineVeins;
    juce::Path traces;                           // the two dashed lines inside the wing
    std::vector<juce::Point<float>> edgePoints;  // upper edge then lower edge: where sparks start
};
