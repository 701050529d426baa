#pragma once

#include <juce_graphics/juce_graphics.h>

// Fonts built straight from the embedded TrueType data. Every call creates a
// new typeface from the bytes; nothing is cached and nothing is looked up by name.

juce::Typeface::Ptr loadTypeface (const void* data, int size);
juce::Font fontWithHeight (juce::Typeface::Ptr typeface, float height);

juce::Font oxaniumBoldFont (float height);
juce::Font barlowCondensedLightFont (float height);
juce::Font barlowCondensedMediumFont (float height);
juce::Font rajdhaniMediumFont (float height);
