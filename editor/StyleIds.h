#pragma once

#include <juce_core/juce_core.h>

// Component property keys that the editor sets (to true) and the look-and-feel
// reads to pick a drawing style. A missing key reads as false.

// Draw a text button as an image plate with glow and border.
inline const juce::Identifier chromeButton { "chromeButton" };

// Draw a linear slider with the violet accent instead of cyan.
inline const juce::Identifier violetAccent { "violetAccent" };
