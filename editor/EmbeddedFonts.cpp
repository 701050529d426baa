#include "editor/EmbeddedFonts.h"

#include <BinaryData.h>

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
    return fontWithHeight (loadTypeface (BinaryData::OxaniumBold_ttf, BinaryData::OxaniumBold_ttfSize), height);
}

juce::Font barlowCondensedLightFont (float height)
{
    return fontWithHeight (loadTypeface (BinaryData::BarlowCondensedLight_ttf, BinaryData::BarlowCondensedLight_ttfSize), height);
}

juce::Font barlowCondensedMediumFont (float height)
{
    return fontWithHeight (loadTypeface (BinaryData::BarlowCondensedMedium_ttf, BinaryData::BarlowCondensedMedium_ttfSize), height);
}

juce::Font rajdhaniMediumFont (float height)
{
    return fontWithHeight (loadTypeface (BinaryData::RajdhaniMedium_ttf, BinaryData::RajdhaniMedium_ttfSize), height);
}
