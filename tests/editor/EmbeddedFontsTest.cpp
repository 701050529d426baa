/*
 * Tests the embedded-font routines. Each factory must build its font from the bundled data with
 * the listed family, style and requested height. Every call and height of one routine must share a
 * single typeface, which lets equal fonts compare equal, while different routines must give
 * different faces. fontWithHeight must keep the typeface it is given, and measured text widths
 * must show real glyphs from the embedded faces.
 */
#include <gtest/gtest.h>

#include "editor/EmbeddedFonts.h"

#include <BinaryData.h>

namespace
{
struct FontCase
{
    const char* label;
    // Routine under test; it takes the font height.
    juce::Font (*make) (float);
    const char* family;
    const char* style;
};

const FontCase fontCases[] = {
    { "Oxanium Bold",            oxaniumBoldFont,           "Oxanium",          "Bold" },
    { "Barlow Condensed Light",  barlowCondensedLightFont,  "Barlow Condensed", "Light" },
    { "Barlow Condensed Medium", barlowCondensedMediumFont, "Barlow Condensed", "Medium" },
    { "Rajdhani Medium",         rajdhaniMediumFont,        "Rajdhani",         "Medium" },
};
}

TEST (EmbeddedFonts, EachRoutineGivesItsFamilyAndStyleFromTheEmbeddedData)
{
    for (const auto& c : fontCases)
    {
        SCOPED_TRACE (c.label);
        const auto font = c.make (20.0f);
        auto typeface = font.getTypefacePtr();
        ASSERT_NE (typeface, nullptr);
        EXPECT_EQ (typeface->getName(), c.family);
        EXPECT_EQ (typeface->getStyle(), c.style);
        // The font and its typeface must agree on family and style.
        EXPECT_EQ (font.getTypefaceName(), c.family);
        EXPECT_EQ (font.getTypefaceStyle(), c.style);
        EXPECT_FLOAT_EQ (font.getHeight(), 20.0f);
    }
}

TEST (EmbeddedFonts, EveryCallOfARoutineSharesOneTypeface)
{
    for (const auto& c : fontCases)
    {
        SCOPED_TRACE (c.label);
        // Two calls at one height and one at another height must all point at the same typeface.
        const auto a = c.make (13.0f);
        const auto b = c.make (13.0f);
        const auto taller = c.make (32.0f);
        ASSERT_NE (a.getTypefacePtr(), nullptr);
        EXPECT_EQ (a.getTypefacePtr().get(), b.getTypefacePtr().get());
        EXPECT_EQ (a.getTypefacePtr().get(), taller.getTypefacePtr().get());
        EXPECT_FLOAT_EQ (taller.getHeight(), 32.0f);
        EXPECT_TRUE (a == b) << "equal fonts let JUCE's glyph caches reuse their entries";
    }

    // ...and each routine has a face of its own.
    for (const auto& c : fontCases)
    {
        for (const auto& other : fontCases)
        {
            // A routine is not compared with itself, since it is required to share its own face.
            if (&c != &other)
            {
                EXPECT_NE (c.make (13.0f).getTypefacePtr().get(), other.make (13.0f).getTypefacePtr().get())
                    << c.label << " / " << other.label;
            }
        }
    }
}

TEST (EmbeddedFonts, FontWithHeightKeepsTheTypefaceAndSetsTheHeight)
{
    // Loads straight from the binary resource, so the pointer check below can tell whether
    // fontWithHeight reused this exact typeface.
    auto typeface = loadTypeface (BinaryData::RajdhaniMedium_ttf, BinaryData::RajdhaniMedium_ttfSize);
    ASSERT_NE (typeface, nullptr);
    const auto font = fontWithHeight (typeface, 26.0f);
    EXPECT_EQ (font.getTypefacePtr().get(), typeface.get());
    EXPECT_FLOAT_EQ (font.getHeight(), 26.0f);
}

TEST (EmbeddedFonts, TextMeasuresWithTheEmbeddedGlyphs)
{
    // A condensed face sets the same text narrower than a normal-width one.
    const auto condensed = juce::GlyphArrangement::getStringWidth (barlowCondensedMediumFont (20.0f), "WIDTH 100%");
    const auto normal = juce::GlyphArrangement::getStringWidth (rajdhaniMediumFont (20.0f), "WIDTH 100%");
    // A width above 10 shows the glyphs were laid out, not measured as empty.
    EXPECT_GT (condensed, 10.0f);
    EXPECT_GT (normal, condensed);
}
