#pragma once

#include <juce_graphics/juce_graphics.h>

// The emblem's body in the 800 x 360 design space; symmetric about x = 400.
struct BodyGeometry
{
    juce::Path detail;                              // antennae, diamond, centre and cross lines
    juce::Path outline;                             // closed body polygon
    juce::Point<float> headCentre { 400.0f, 105.0f };
    float headRadius = 4.0f;
};
