#pragma once

#include <juce_graphics/juce_graphics.h>

// Fonts built straight from the embedded TrueType data; nothing is looked up by
// name. Each of the four faces is decoded once per process, on first use, and
// every font that its routine returns shares that typeface, so JUCE's glyph
// caches keep their entries from one paint to the next.

// A new typeface decoded from the bytes on every call.
juce::Typeface::Ptr loadTypeface (const void* data, int size);
juce::Font fontWithHeight (juce::Typeface::Ptr typeface, float height);

juce::Font oxaniumBoldFont (float height);
juce::Font barlowCondensedLightFont (float height);
juce::Font barlowCondensedMediumFont (float height);
juce::Font rajdhaniMediumFont (float height);
