/*
 * Guards the bundled PNG artwork. Each image must decode to its listed pixel size and alpha mode.
 * Each must be an 8-bit, non-interlaced PNG holding only IHDR, IDAT and IEND chunks. It must also
 * have transparent or opaque pixels, colours and brightness contrasts at the places the drawing
 * code relies on. imageCases pairs each binary resource with these expectations; decode and
 * alphaAt are shared by all tests.
 */
#include <gtest/gtest.h>

#include <BinaryData.h>
#include <juce_graphics/juce_graphics.h>

namespace
{
struct ImageCase
{
    const char* name;
    // Resource bytes and their length, as BinaryData provides them.
    const char* data;
    int size;
    int width;
    int height;
    bool hasAlpha;
};

const ImageCase imageCases[] = {
    { "background",   BinaryData::background_png,          BinaryData::background_pngSize,          1920, 1392, false },
    { "logo",         BinaryData::ferl_logo_png,           BinaryData::ferl_logo_pngSize,           592,  380,  true },
    { "unlit plate",  BinaryData::Quorvelrectoff_png,      BinaryData::Quorvelrectoff_pngSize,      612,  225,  true },
    { "lit plate",    BinaryData::Quorvelrecton_png,       BinaryData::Quorvelrecton_pngSize,       631,  225,  true },
    { "knob",         BinaryData::Quorvelknob_png,         BinaryData::Quorvelknob_pngSize,         630,  630,  true },
    { "slider thumb", BinaryData::Talvishslider_thumb_png, BinaryData::Talvishslider_thumb_pngSize, 599,  603,  true },
};

juce::Image decode (const ImageCase& c)
{
    // Decodes from memory; if decoding fails, the image is invalid, which the first test asserts
    // against.
    return juce::ImageFileFormat::loadFrom (c.data, (size_t) c.size);
}

juce::uint8 alphaAt (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getAlpha();
}
}

TEST (EmbeddedImages, EachDecodesToItsPixelSizeAndFormat)
{
    for (const auto& c : imageCases)
    {
        SCOPED_TRACE (c.name);
        const auto image = decode (c);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), c.width);
        EXPECT_EQ (image.getHeight(), c.height);
        EXPECT_EQ (image.hasAlphaChannel(), c.hasAlpha);
    }
}

TEST (EmbeddedImages, EachIsAPlainPngWithOnlyCriticalChunks)
{
    for (const auto& c : imageCases)
    {
        SCOPED_TRACE (c.name);
        const auto* bytes = reinterpret_cast<const juce::uint8*> (c.data);
        // The eight signature bytes must exist before the memcmp and the chunk walk read them.
        ASSERT_GT (c.size, 8);
        EXPECT_EQ (std::memcmp (bytes, "\x89PNG\r\n\x1a\n", 8), 0);

        juce::StringArray chunks;
        // Each chunk is a 4-byte big-endian length, a 4-byte type, the data and a 4-byte CRC,
        // which makes 12 bytes besides the data; the walk stops when a whole header no longer
        // fits.
        for (size_t pos = 8; pos + 12 <= (size_t) c.size;)
        {
            const auto length = (size_t) juce::ByteOrder::bigEndianInt (bytes + pos);
            // Keeping only the first occurrence, in order, means several IDAT chunks still join to
            // IHDR IDAT IEND.
            chunks.addIfNotAlreadyThere (juce::String (reinterpret_cast<const char*> (bytes + pos + 4), 4));
            // The first chunk is IHDR; its data starts 8 bytes in, with bit depth at data offset
            // 8, colour type at 9 and interlace method at 12.
            if (pos == 8)
            {
                EXPECT_EQ (bytes[pos + 8 + 8], 8) << "bit depth";
                // Colour type 6 is RGB with alpha and 2 is RGB without, matching hasAlpha.
                EXPECT_EQ (bytes[pos + 8 + 9], c.hasAlpha ? 6 : 2) << "colour type";
                EXPECT_EQ (bytes[pos + 8 + 12], 0) << "interlace";
            }
            // Steps past the data plus the 12 bytes of length, type and CRC to the next chunk.
            pos += length + 12;
        }
        EXPECT_EQ (chunks.joinIntoString (" "), "IHDR IDAT IEND");
    }
}

TEST (EmbeddedImages, ArtworkHasTheShapesTheDrawingCodeReliesOn)
{
    // Indices follow the order of imageCases: 1 is the logo.
    const auto logo = decode (imageCases[1]);
    EXPECT_EQ (alphaAt (logo, 0, 0), 0) << "logo ground is transparent";
    // The far corner of a 592 by 380 image is (591, 379).
    EXPECT_EQ (alphaAt (logo, 591, 379), 0);

    // Plates: transparent margins, an opaque face under the edges of the drawn
    // source area (x 40..559, y 45..174; its corners are clipped round).
    for (const auto* plate : { &imageCases[2], &imageCases[3] })
    {
        SCOPED_TRACE (plate->name);
        const auto image = decode (*plate);
        EXPECT_EQ (alphaAt (image, 0, 0), 0);
        EXPECT_EQ (alphaAt (image, image.getWidth() - 1, image.getHeight() - 1), 0);
        for (const auto& p : { juce::Point<int> (300, 45), juce::Point<int> (300, 174), juce::Point<int> (40, 110),
                               juce::Point<int> (559, 110), juce::Point<int> (300, 110) })
            EXPECT_EQ (alphaAt (image, p.x, p.y), 255) << p.toString();
    }

    // Knob: a disc filling the square, transparent only in the corners, with a
    // bright light-blue pointer on the vertical axis above the centre.
    const auto knob = decode (imageCases[4]);
    EXPECT_EQ (alphaAt (knob, 0, 0), 0);
    EXPECT_EQ (alphaAt (knob, 315, 3), 255);
    EXPECT_EQ (alphaAt (knob, 3, 315), 255);
    // The centre of the 630-pixel square is (315, 315); 220 pixels above it lies the pointer, and
    // 220 below it lies the darker side of the disc.
    const auto pointer = knob.getPixelAt (315, 315 - 220);
    const auto oppositeSide = knob.getPixelAt (315, 315 + 220);
    EXPECT_GT (pointer.getBrightness(), 0.7f);
    EXPECT_GT (pointer.getBlue(), pointer.getRed());
    EXPECT_LT (oppositeSide.getBrightness(), 0.35f);

    // Thumb: a disc that fills the image.
    const auto thumb = decode (imageCases[5]);
    EXPECT_EQ (alphaAt (thumb, 0, 0), 0);
    // Points near the top and bottom edge on the centre column must be opaque.
    EXPECT_EQ (alphaAt (thumb, 299, 2), 255);
    EXPECT_EQ (alphaAt (thumb, 299, 301), 255);
}

TEST (EmbeddedImages, BackgroundShowsRecessedPanelsUnderTheLayout)
{
    // Half-scale sample of the 2x picture at editor coordinates.
    const auto background = decode (imageCases[0]);
    // Editor coordinates are doubled into image pixels, so at (341, 300) reads pixel (682, 600).
    const auto at = [&] (int x, int y) { return background.getPixelAt (2 * x, 2 * y).getBrightness(); };

    EXPECT_LT (at (341, 300), at (341, 40)) << "left panel is darker than the header band";
    EXPECT_LT (at (811, 300), at (673, 300)) << "right panel is darker than the divider between panels";
    EXPECT_LT (at (341, 600), at (341, 660)) << "left panel is darker than the housing below it";

    // x = 2 * 21 + 1 = 43 reads the column one pixel right of the doubled editor x.
    const auto violet = background.getPixelAt (2 * 21 + 1, 2 * 350);
    EXPECT_GT (violet.getBlue(), violet.getGreen() + 40) << "violet line down the left panel's inner edge";
}
