#include "editor/EmbeddedFonts.h"

#include <BinaryData.h>

// The shared faces are function-local statics: each is built on the first call
// (thread-safe) and released at the end of the process or when the plug-in is
// unloaded. A typeface owns its FreeType face and library references and only
// asks JUCE's font list to forget it if that list still exists, so it may
// outlive JUCE's shutdown.

juce::Typeface::Ptr loadTypeface (const void* data, int size)
{
    return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
}

juce::Font fontWithHeight (juce::Typeface::Ptr typeface, float height)
{
    return juce::Font (juce::FontOptions (typeface)).withHeight (height);
}

juce::Font oxaniumBoldFont (float height)
{
    static const auto typeface = loadTypeface (BinaryData::OxaniumBold_ttf, BinaryData::OxaniumBold_ttfSize);
    return fontWithHeight (typeface, height);
}

juce::Font barlowCondensedLightFont (float height)
{
    static const auto typeface = loadTypeface (BinaryData::BarlowCondensedLight_ttf, BinaryData::BarlowCondensedLight_ttfSize);
    return fontWithHeight (typeface, height);
}

juce::Font barlowCondensedMediumFont (float height)
{
    static const auto typeface = loadTypeface (BinaryData::BarlowCondensedMedium_ttf, BinaryData::BarlowCondensedMedium_ttfSize);
    return fontWithHeight (typeface, height);
}

juce::Font rajdhaniMediumFont (float height)
{
    static const auto typeface = loadTypeface (BinaryData::RajdhaniMedium_ttf, BinaryData::RajdhaniMedium_ttfSize);
    return fontWithHeight (typeface, height);
}
