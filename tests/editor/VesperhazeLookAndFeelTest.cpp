/*
 * Tests the editor's look-and-feel at two levels. Static geometry helpers for plates, chevrons,
 * linear slider layouts and rotary ticks are checked with worked numbers. Drawing methods are
 * called directly for throwaway controls, rendered into transparent images and read back pixel by
 * pixel. render scales the drawing, often by 4, so thin lines cover whole pixels, and
 * ImagelessLookAndFeel clears the control images to exercise the plain-shape fallbacks. The colour
 * helpers compare with small tolerances to absorb anti-aliasing and rounding.
 */
#include <gtest/gtest.h>

#include "editor/EmbeddedFonts.h"
#include "editor/Palette.h"
#include "editor/StyleIds.h"
#include "editor/VesperhazeLookAndFeel.h"
#include "tests/helpers/ImageCompare.h"

#include <functional>

namespace
{
using LnF = VesperhazeLookAndFeel;

// The same look with every control image missing, as when decoding fails.
struct ImagelessLookAndFeel : VesperhazeLookAndFeel
{
    // The images are cleared after the base constructor has run, so every draw call on this
    // subclass takes the path the look-and-feel uses when an image is invalid.
    ImagelessLookAndFeel()
    {
        knobImage = {};
        rectOffImage = {};
        rectOnImage = {};
        sliderThumbImage = {};
    }
};

// Draws into a transparent image, scaled so that thin lines cover whole pixels.
juce::Image render (int width, int height, float scale, const std::function<void (juce::Graphics&)>& draw)
{
    // The image size is the logical size times scale, rounded; for example 102 by 54 at scale 4
    // gives 408 by 216. The transform lets draw code keep working in logical units while landing
    // on the larger grid.
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) width * scale), juce::roundToInt ((float) height * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    draw (g);
    return image;
}

// Returns the highest alpha in the area, or 0 when nothing was drawn there; it tells whether a
// glow or text reaches a region at all.
int maxAlpha (const juce::Image& image, juce::Rectangle<int> area)
{
    int result = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            result = juce::jmax (result, (int) image.getPixelAt (x, y).getAlpha());
    return result;
}

// The colour of the most opaque pixel in an area (anti-aliased edges aside,
// that is the colour a shape was drawn in).
juce::Colour strongestPixel (const juce::Image& image, juce::Rectangle<int> area)
{
    // Starts from transparent and replaces the result only on a strictly higher alpha, so among
    // ties the first pixel in row-major order wins. An empty area returns transparent black.
    juce::Colour best = juce::Colours::transparentBlack;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > best.getAlpha())
                best = image.getPixelAt (x, y);
    return best;
}

// Compares each channel, alpha included, within the tolerance, and prints the actual colour with
// its alpha on every failing channel.
void expectColourNear (juce::Colour actual, juce::Colour expected, int tolerance = 3)
{
    EXPECT_NEAR (actual.getRed(), expected.getRed(), tolerance) << actual.toDisplayString (true);
    EXPECT_NEAR (actual.getGreen(), expected.getGreen(), tolerance) << actual.toDisplayString (true);
    EXPECT_NEAR (actual.getBlue(), expected.getBlue(), tolerance) << actual.toDisplayString (true);
    EXPECT_NEAR (actual.getAlpha(), expected.getAlpha(), tolerance) << actual.toDisplayString (true);
}

struct ButtonState
{
    // The field order matters: { true, true, false } means a chrome button that is toggled and
    // disabled, with highlight and press left off.
    bool chrome = true, toggled = false, enabled = true, highlighted = false, down = false;
};

// The default size is the bypass button's 78 by 30. The image grows by 12 on each side, so button
// point (x, y) sits at image pixel (x + 12, y + 12), which buttonPixel reads.
juce::Image drawButton (LnF& lnf, ButtonState state, int width = 78, int height = 30, float scale = 1.0f)
{
    juce::TextButton button ("BYPASS");
    button.setSize (width, height);
    if (state.chrome)
        button.getProperties().set (chromeButton, true);
    // Set without notification, so no listeners or repaints run during setup.
    button.setToggleState (state.toggled, juce::dontSendNotification);
    button.setEnabled (state.enabled);

    // Room around the button for the glow.
    constexpr int margin = 12;
    return render (width + 2 * margin, height + 2 * margin, scale, [&] (juce::Graphics& g)
    {
        g.setOrigin (margin, margin);
        // Only the background is drawn, with panel passed as the base colour; button text is
        // tested separately through drawButtonText.
        lnf.drawButtonBackground (g, button, Palette::panel, state.highlighted, state.down);
    });
}

// Pixel of a button drawing (margin 12) at a point of the button.
juce::Colour buttonPixel (const juce::Image& image, int x, int y) { return image.getPixelAt (x + 12, y + 12); }
}

//==============================================================================
TEST (VesperhazeLookAndFeel, SetsTheColourScheme)
{
    LnF lnf;
    // The expected values are the exact ARGB words the look-and-feel must register for each JUCE
    // colour id. A mismatch prints the id in hex.
    const struct { int id; juce::uint32 argb; } cases[] = {
        { juce::ResizableWindow::backgroundColourId, 0xff050609 },
        { juce::Slider::backgroundColourId, 0xff0b0d12 },
        { juce::Slider::trackColourId, 0xff42d6ff },
        { juce::Slider::thumbColourId, 0xff42d6ff },
        { juce::Slider::textBoxTextColourId, 0xffe8ebf1 },
        { juce::Slider::textBoxBackgroundColourId, 0xff07080b },
        { juce::Slider::textBoxOutlineColourId, 0x80000000 },
        { juce::ComboBox::backgroundColourId, 0xff0b0d12 },
        { juce::ComboBox::outlineColourId, 0x00000000 },
        { juce::ComboBox::textColourId, 0xffe8ebf1 },
        { juce::ComboBox::arrowColourId, 0xff78e5ff },
        { juce::PopupMenu::backgroundColourId, 0xff0d0f14 },
        { juce::PopupMenu::textColourId, 0xffe8ebf1 },
        { juce::PopupMenu::highlightedBackgroundColourId, 0x4742d6ff },
        { juce::PopupMenu::highlightedTextColourId, 0xffe8ebf1 },
        { juce::Label::textColourId, 0xffe8ebf1 },
        { juce::TextButton::buttonColourId, 0xff0b0d12 },
        { juce::TextButton::textColourOffId, 0xff78808d },
        { juce::TextButton::textColourOnId, 0xff78e5ff },
    };
    for (const auto& c : cases)
        EXPECT_EQ (lnf.findColour (c.id).getARGB(), c.argb) << juce::String::toHexString (c.id);
}

TEST (VesperhazeLookAndFeel, FontsComeFromTheEmbeddedFamilies)
{
    LnF lnf;
    juce::TextButton button;
    button.setSize (90, 22);
    juce::ComboBox box;
    box.setSize (170, 28);

    // The button font height scales with the height passed in: 0.44 of 30 is 13.2. The combo box
    // font follows the box height, 0.46 of 28 is 12.88, and the menu font is a fixed 15.
    const auto buttonFont = lnf.getTextButtonFont (button, 30);
    EXPECT_EQ (buttonFont.getTypefaceName(), "Barlow Condensed");
    EXPECT_EQ (buttonFont.getTypefaceStyle(), "Medium");
    EXPECT_FLOAT_EQ (buttonFont.getHeight(), 0.44f * 30.0f);

    const auto boxFont = lnf.getComboBoxFont (box);
    EXPECT_EQ (boxFont.getTypefaceStyle(), "Medium");
    EXPECT_FLOAT_EQ (boxFont.getHeight(), 0.46f * 28.0f);

    const auto menuFont = lnf.getPopupMenuFont();
    EXPECT_EQ (menuFont.getTypefaceName(), "Barlow Condensed");
    EXPECT_EQ (menuFont.getTypefaceStyle(), "Light");
    EXPECT_FLOAT_EQ (menuFont.getHeight(), 15.0f);

    // Every request gives a font on its face's one shared typeface.
    EXPECT_EQ (lnf.getPopupMenuFont().getTypefacePtr().get(), menuFont.getTypefacePtr().get());
    // Comparing typeface pointers rather than names checks that each weight comes from one shared
    // loaded typeface, reused by the font helper functions at any size.
    EXPECT_EQ (menuFont.getTypefacePtr().get(), barlowCondensedLightFont (15.0f).getTypefacePtr().get());
    EXPECT_EQ (buttonFont.getTypefacePtr().get(), barlowCondensedMediumFont (13.0f).getTypefacePtr().get());
    EXPECT_EQ (boxFont.getTypefacePtr().get(), buttonFont.getTypefacePtr().get());
}

TEST (VesperhazeLookAndFeel, LabelFontIsWhateverTheLabelHolds)
{
    LnF lnf;
    juce::Label label;
    // getLabelFont returns the label's own font unchanged, whatever its size or style, so captions
    // keep the fonts the editor gave them.
    label.setFont (juce::Font (juce::FontOptions (21.0f)));
    EXPECT_EQ (lnf.getLabelFont (label), label.getFont());

    label.setFont (juce::Font (juce::FontOptions (9.5f, juce::Font::bold)));
    EXPECT_EQ (lnf.getLabelFont (label), label.getFont());
    EXPECT_FLOAT_EQ (lnf.getLabelFont (label).getHeight(), 9.5f);
}

//==============================================================================
TEST (VesperhazeLookAndFeel, PlateGeometry)
{
    // A 28-pixel-high combo box: plate height 26, corner radius about 5.72,
    // chevron t about 7.28, stroke at its 1.3 minimum, zone about 16.02 wide.
    const auto plate = LnF::plateBounds (170, 28);
    // The plate is inset by one pixel on every side, so 170 by 28 gives 168 by 26 starting at (1,
    // 1).
    EXPECT_EQ (plate, juce::Rectangle<float> (1.0f, 1.0f, 168.0f, 26.0f));
    // 5.72 is 0.22 of the 26-pixel plate height.
    EXPECT_NEAR (LnF::plateCornerRadius (plate), 5.72f, 1.0e-5f);

    const auto chevron = LnF::comboBoxChevron (170, 28);
    // t is 0.26 of the box height, 7.28 here. A stroke of 0.16 t would be about 1.16, below the
    // minimum, so 1.3 applies. The zone, 16.016 wide, is 2.2 t and sits flush with the right edge.
    // At height 40, t is 10.4, and 0.16 t, about 1.66, exceeds the minimum.
    const auto t = 0.26f * 28.0f;
    EXPECT_FLOAT_EQ (chevron.strokeWidth, 1.3f);
    EXPECT_NEAR (chevron.zone.getWidth(), 16.016f, 1.0e-4f);
    EXPECT_FLOAT_EQ (chevron.zone.getRight(), 170.0f);
    EXPECT_EQ (chevron.zone.getHeight(), 28.0f);
    const auto bounds = chevron.path.getBounds();
    EXPECT_NEAR (bounds.getWidth(), 0.84f * t, 1.0e-4f);
    EXPECT_NEAR (bounds.getHeight(), 0.48f * t, 1.0e-4f);
    EXPECT_NEAR (bounds.getCentreX(), chevron.zone.getCentreX(), 1.0e-4f);
    // The chevron spans 0.84 t by 0.48 t and is centred in the zone. Its top lies 0.2 t above the
    // box's vertical middle at 14, at about 12.54.
    EXPECT_NEAR (bounds.getY(), 14.0f - 0.2f * t, 1.0e-4f);

    // A taller box reaches a stroke above the minimum.
    EXPECT_FLOAT_EQ (LnF::comboBoxChevron (200, 40).strokeWidth, 0.16f * (0.26f * 40.0f));

    // Glow radius of a toggled chrome button: 0.35 x plate height, rounded.
    EXPECT_EQ (LnF::toggledGlowRadius (LnF::plateBounds (78, 30)), 10);
    // A 30-pixel button has a 28-pixel plate, and 0.35 of 28 is 9.8, rounded to 10. A 22-pixel
    // button has a 20-pixel plate, giving 7.
    EXPECT_EQ (LnF::toggledGlowRadius (LnF::plateBounds (90, 22)), 7);

    // Two pixels or less leaves an empty plate.
    EXPECT_TRUE (LnF::plateBounds (2, 30).isEmpty());
    // The plate loses one pixel on each side, so two pixels or fewer in either direction leave no
    // area.
    EXPECT_TRUE (LnF::plateBounds (40, 1).isEmpty());
    // The source area is checked as one fixed rectangle.
    EXPECT_EQ (LnF::plateSourceArea(), juce::Rectangle<int> (40, 45, 520, 130));
}

TEST (VesperhazeLookAndFeel, ToggledChromeButtonGlowsAtFullStrengthEvenWhenDisabled)
{
    LnF lnf;
    const auto on = drawButton (lnf, { true, true, true });
    const auto onDisabled = drawButton (lnf, { true, true, false });
    const auto off = drawButton (lnf, { true, false, true });

    // Outside the plate, above its top edge: only the glow reaches there.
    const juce::Rectangle<int> aboveTop (12 + 20, 12 - 8, 38, 6);
    EXPECT_GT (maxAlpha (on, aboveTop), 10);
    EXPECT_EQ (maxAlpha (off, aboveTop), 0);
    // This glow row must be identical enabled and disabled: disabling dims the plate but not the
    // glow.
    for (int x = aboveTop.getX(); x < aboveTop.getRight(); ++x)
        EXPECT_EQ (on.getPixelAt (x, aboveTop.getY() + 3), onDisabled.getPixelAt (x, aboveTop.getY() + 3));

    // Inside, the opaque lit plate covers the glow when enabled; at half
    // opacity the glow shows through it.
    EXPECT_EQ (buttonPixel (on, 39, 15).getAlpha(), 255);
    // The alpha lies between 128 and 230 because the half-opaque plate over the glow gives more
    // than the plate alone but less than full.
    EXPECT_GT (buttonPixel (onDisabled, 39, 15).getAlpha(), 128);
    EXPECT_LT (buttonPixel (onDisabled, 39, 15).getAlpha(), 230);

    // Untoggled there is no glow: the unlit plate alone, at half opacity.
    EXPECT_EQ (buttonPixel (off, 39, 15).getAlpha(), 255);
    // With no glow beneath, the half-opaque plate alone gives an alpha near 128.
    EXPECT_NEAR (buttonPixel (drawButton (lnf, { true, false, false }), 39, 15).getAlpha(), 128, 2);
}

TEST (VesperhazeLookAndFeel, ChromeBorderFollowsToggleAndEnabledState)
{
    // Measured without plate images, drawn large so the border line covers
    // whole pixels; the border runs along y = 1 of the button.
    ImagelessLookAndFeel lnf;
    const auto borderAt = [&] (ButtonState state)
    {
        // The outer half of the top border line (y 1 minus half the line
        // width, up to y 1), where nothing of the plate lies under it.
        const auto image = drawButton (lnf, state, 78, 30, 4.0f);
        // At 4x the strip from x 202 to 206 and y 50 to 52 covers button x 50.5 to 51.5 and y 0.5
        // to 1, the outer half of the border line centred on y 1.
        return strongestPixel (image, { 4 * (12 + 39) - 2, 4 * 12 + 2, 4, 2 });
    };

    const auto toggled = borderAt ({ true, true, true });
    const auto toggledDisabled = borderAt ({ true, true, false });
    expectColourNear (toggled, Palette::accentCyanLight);
    // Over the glow the half-alpha border still lets the glow through.
    EXPECT_LT (toggledDisabled.getAlpha(), 230);
    EXPECT_GT (toggledDisabled.getAlpha(), 128);

    // The untoggled border uses the cyan accent at fixed alphas, one when enabled and a lower one
    // when disabled; toggled, it is the light cyan at full opacity.
    expectColourNear (borderAt ({ true, false, true }), Palette::accentCyan.withAlpha ((juce::uint8) 0x73));
    expectColourNear (borderAt ({ true, false, false }), Palette::accentCyan.withAlpha ((juce::uint8) 58));
}

TEST (VesperhazeLookAndFeel, PressedWinsOverHighlighted)
{
    // Both plain and chrome buttons must give a press precedence: pressed with highlight equals
    // pressed alone, while highlighted alone differs from both and from idle.
    for (const bool chrome : { false, true })
    {
        SCOPED_TRACE (chrome ? "chrome" : "plain");
        LnF lnf;
        const auto pressed = drawButton (lnf, { chrome, false, true, false, true });
        const auto both = drawButton (lnf, { chrome, false, true, true, true });
        const auto highlighted = drawButton (lnf, { chrome, false, true, true, false });
        const auto idle = drawButton (lnf, { chrome, false, true, false, false });

        EXPECT_TRUE (sameImage (pressed, both));
        EXPECT_FALSE (sameImage (highlighted, both));
        EXPECT_FALSE (sameImage (idle, highlighted));
        // Brightness at the centre ranks pressed above highlighted, and highlighted above idle.
        EXPECT_GT (buttonPixel (pressed, 39, 15).getBrightness(), buttonPixel (highlighted, 39, 15).getBrightness());
        EXPECT_GT (buttonPixel (highlighted, 39, 15).getBrightness(), buttonPixel (idle, 39, 15).getBrightness());
    }
}

TEST (VesperhazeLookAndFeel, PlainButtonBackgroundIgnoresToggleAndEnabledState)
{
    LnF lnf;
    const auto reference = drawButton (lnf, { false, false, true });
    // A plain button fills with the base colour passed in, here Palette::panel, whatever its
    // toggle and enabled state.
    EXPECT_EQ (buttonPixel (reference, 39, 15), Palette::panel);
    EXPECT_TRUE (sameImage (reference, drawButton (lnf, { false, true, true })));
    EXPECT_TRUE (sameImage (reference, drawButton (lnf, { false, false, false })));
    EXPECT_TRUE (sameImage (reference, drawButton (lnf, { false, true, false })));

    // chromeButton set to false reads as absent.
    juce::TextButton button;
    button.setSize (78, 30);
    // Setting the property to false must behave as if it were never set, so the flag is read as a
    // boolean value, not by its presence.
    button.getProperties().set (chromeButton, false);
    // A 102 by 54 image with origin 12 mirrors drawButton's margin around a 78 by 30 button, so
    // the two images are comparable.
    const auto explicitFalse = render (102, 54, 1.0f, [&] (juce::Graphics& g)
    {
        g.setOrigin (12, 12);
        lnf.drawButtonBackground (g, button, Palette::panel, false, false);
    });
    EXPECT_TRUE (sameImage (reference, explicitFalse));
}

TEST (VesperhazeLookAndFeel, ChromeButtonWithoutImagesIsAPlainDarkPanelWithTheSameGlowAndBorder)
{
    LnF withImages;
    ImagelessLookAndFeel imageless;

    for (const bool toggled : { false, true })
    {
        SCOPED_TRACE (toggled ? "toggled" : "untoggled");
        const auto image = drawButton (imageless, { true, toggled, true });
        // Without images the plate is one flat dark colour whether toggled or not; the glow and
        // the border are drawn the same with or without images.
        EXPECT_EQ (buttonPixel (image, 39, 15), juce::Colour (0xff08090c));

        // Outside the plate nothing depends on the images.
        const auto reference = drawButton (withImages, { true, toggled, true });
        // Image row 4 lies above the plate, in the margin where only the glow draws, so it must
        // match the drawing with images.
        for (int x = 0; x < image.getWidth(); ++x)
            EXPECT_EQ (image.getPixelAt (x, 4), reference.getPixelAt (x, 4));
    }

    // Disabled without images: the fallback plate is not dimmed.
    EXPECT_EQ (buttonPixel (drawButton (imageless, { true, false, false }), 39, 15), juce::Colour (0xff08090c));
}

TEST (VesperhazeLookAndFeel, DisabledParentDimsAChromePlate)
{
    LnF lnf;
    juce::Component parent;
    juce::TextButton button ("DELTA");
    parent.addAndMakeVisible (button);
    button.setSize (90, 22);
    button.getProperties().set (chromeButton, true);
    // The button itself stays enabled but its parent does not. JUCE's isEnabled follows the parent
    // chain, so the plate must draw at about half alpha at its centre, (45, 11).
    parent.setEnabled (false);

    const auto image = render (90, 22, 1.0f, [&] (juce::Graphics& g) { lnf.drawButtonBackground (g, button, {}, false, false); });
    EXPECT_NEAR (image.getPixelAt (45, 11).getAlpha(), 128, 3);
}

TEST (VesperhazeLookAndFeel, TinyButtonDrawsNoPlateImage)
{
    LnF lnf;
    // A 2-pixel-high plate area is empty: no image is drawn; the shapes are
    // still handed to JUCE, and nothing crashes.
    const auto image = drawButton (lnf, { true, true, true }, 40, 2);
    // 40 plus the 24 pixels of margin gives the 64-pixel image width; reaching this line shows the
    // draw returned normally.
    EXPECT_EQ (image.getWidth(), 64);
}

//==============================================================================
TEST (VesperhazeLookAndFeel, ButtonTextUsesItsOwnColoursNotTheColourIds)
{
    LnF lnf;
    // Red and green are set on the colour ids, so the test would see either one if the drawn text
    // used them. The expected colours are light cyan when on, the muted text colour when off, and
    // light cyan at half alpha when on but disabled.
    const auto textColour = [&] (bool toggled, bool enabled)
    {
        juce::TextButton button ("BYPASS");
        button.setSize (78, 30);
        button.setColour (juce::TextButton::textColourOnId, juce::Colours::red);
        button.setColour (juce::TextButton::textColourOffId, juce::Colours::green);
        button.setToggleState (toggled, juce::dontSendNotification);
        button.setEnabled (enabled);
        // Drawn at 2x so glyph cores reach full coverage, which makes the strongest pixel the text
        // colour.
        const auto image = render (78, 30, 2.0f, [&] (juce::Graphics& g) { lnf.drawButtonText (g, button, true, true); });
        return strongestPixel (image, image.getBounds());
    };

    expectColourNear (textColour (true, true), Palette::accentCyanLight);
    expectColourNear (textColour (false, true), Palette::textMuted);
    expectColourNear (textColour (true, false), Palette::accentCyanLight.withAlpha ((juce::uint8) 128));
}

TEST (VesperhazeLookAndFeel, ButtonTextIsCentredAndShortened)
{
    LnF lnf;
    juce::TextButton button ("DELTA");
    button.setSize (90, 22);
    const auto image = render (90, 22, 1.0f, [&] (juce::Graphics& g) { lnf.drawButtonText (g, button, false, false); });

    // Finds the leftmost and rightmost columns where text coverage exceeds alpha 60. Their
    // midpoint, (left + right + 1) / 2, must be within 1.5 pixels of the button centre at 45.
    int left = 90, right = -1;
    for (int x = 0; x < 90; ++x)
        if (maxAlpha (image, { x, 0, 1, 22 }) > 60)
        {
            left = juce::jmin (left, x);
            right = juce::jmax (right, x);
        }
    ASSERT_GE (right, left);
    EXPECT_NEAR (0.5f * (float) (left + right + 1), 45.0f, 1.5f);

    // Text far too wide for the button stays inside it.
    juce::TextButton narrow ("A VERY LONG CAPTION THAT CANNOT FIT");
    narrow.setSize (40, 22);
    // A 40-pixel button is drawn into a 60-pixel-wide image, so any overflow would land in column
    // 41 or beyond, which must stay empty.
    const auto clipped = render (60, 22, 1.0f, [&] (juce::Graphics& g) { lnf.drawButtonText (g, narrow, false, false); });
    EXPECT_EQ (maxAlpha (clipped, { 41, 0, 19, 22 }), 0);
    EXPECT_GT (maxAlpha (clipped, { 0, 0, 40, 22 }), 100);
}

//==============================================================================
namespace
{
// Passes the whole box as the button area and draws only what drawComboBox paints; there is no
// label text.
juce::Image drawCombo (LnF& lnf, bool enabled, bool down, int width = 170, int height = 28, float scale = 1.0f)
{
    juce::ComboBox box;
    box.setSize (width, height);
    box.setEnabled (enabled);
    return render (width, height, scale, [&] (juce::Graphics& g)
    {
        lnf.drawComboBox (g, width, height, down, 0, 0, width, height, box);
    });
}
}

TEST (VesperhazeLookAndFeel, ComboBoxPlateDimsWhenDisabled)
{
    LnF lnf;
    EXPECT_EQ (drawCombo (lnf, true, false).getPixelAt (60, 14).getAlpha(), 255);
    // Disabled, the plate is drawn at 0.6 opacity, 153 of 255. The image-less fallback shows the
    // same dimming on its flat colour.
    EXPECT_NEAR (drawCombo (lnf, false, false).getPixelAt (60, 14).getAlpha(), 153, 3);

    ImagelessLookAndFeel imageless;
    EXPECT_EQ (drawCombo (imageless, true, false).getPixelAt (60, 14), juce::Colour (0xff08090c));
    expectColourNear (drawCombo (imageless, false, false).getPixelAt (60, 14), juce::Colour (0x9908090c), 1);
}

TEST (VesperhazeLookAndFeel, ComboBoxBorderAlphaFollowsPressAndEnabledState)
{
    ImagelessLookAndFeel lnf;
    const auto border = [&] (bool enabled, bool down)
    {
        // Outer half of the top border line (y 0.35 to 1), midway along; at 4x.
        const auto image = drawCombo (lnf, enabled, down, 170, 28, 4.0f);
        // At 4x the strip from x 240 to 244 and y 2 to 4 covers box x 60 to 61 and y 0.5 to 1, the
        // outer half of the top border.
        return strongestPixel (image, { 4 * 60, 2, 4, 2 });
    };
    // Enabled and pressed, the border is fully opaque; enabled and up, it uses alpha 0xbf;
    // disabled, it uses 0x59 whether pressed or not.
    expectColourNear (border (true, true), Palette::accentCyanLight);
    expectColourNear (border (true, false), Palette::accentCyanLight.withAlpha ((juce::uint8) 0xbf));
    expectColourNear (border (false, false), Palette::accentCyanLight.withAlpha ((juce::uint8) 0x59));
    expectColourNear (border (false, true), Palette::accentCyanLight.withAlpha ((juce::uint8) 0x59));
}

TEST (VesperhazeLookAndFeel, ComboBoxChevronIsDrawnAtFullStrengthInEveryState)
{
    for (const bool enabled : { true, false })
        for (const bool down : { false, true })
        {
            SCOPED_TRACE (juce::String (enabled ? "enabled " : "disabled ") + (down ? "down" : "up"));
            LnF lnf;
            const auto image = drawCombo (lnf, enabled, down, 170, 28, 4.0f);
            // The chevron's path bounds are scaled by 4 into image pixels. Its strongest pixel
            // must be the light cyan in every enabled and pressed combination.
            const auto zone = LnF::comboBoxChevron (170, 28).path.getBounds() * 4.0f;
            expectColourNear (strongestPixel (image, zone.toNearestInt()), Palette::accentCyanLight, 4);
        }
}

//==============================================================================
namespace
{
// sliderPos is a pixel position along the slider, not a normalised value; the minimum and maximum
// positions are unused here and passed as 0.
juce::Image drawLinear (LnF& lnf, bool vertical, bool enabled, bool violet, float sliderPos,
                        int width, int height, float scale = 1.0f)
{
    juce::Slider slider (vertical ? juce::Slider::LinearVertical : juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setEnabled (enabled);
    if (violet)
        slider.getProperties().set (violetAccent, true);
    return render (width, height, scale, [&] (juce::Graphics& g)
    {
        lnf.drawLinearSlider (g, 0, 0, width, height, sliderPos, 0.0f, 0.0f, slider.getSliderStyle(), slider);
    });
}
}

TEST (VesperhazeLookAndFeel, LinearSliderLayoutGeometry)
{
    // A vertical fader given 110 pixels: 9-pixel track, 26-pixel thumb, glow 4.
    const auto fader = LnF::linearSliderLayout (695, 203, 110, 255, 300.0f, true);
    // The 9-pixel track is centred in the 110-pixel width, at 695 + 55 - 4.5 = 745.5, and its
    // corner radius is half the track width.
    EXPECT_EQ (fader.track, juce::Rectangle<float> (745.5f, 203.0f, 9.0f, 255.0f));
    EXPECT_FLOAT_EQ (fader.cornerRadius, 4.5f);
    // The 26-pixel thumb is centred on x 750 and on the slider position 300, so it starts at (737,
    // 287).
    EXPECT_EQ (fader.thumb, juce::Rectangle<float> (737.0f, 287.0f, 26.0f, 26.0f));
    EXPECT_EQ (fader.glowRadius, 4);
    // A vertical fill runs from the position down to the track's bottom at 458, so a position of
    // 300 gives 158 pixels.
    EXPECT_EQ (fader.value, juce::Rectangle<float> (745.5f, 300.0f, 9.0f, 158.0f));

    // Vertical at the top: the fill covers the whole track.
    EXPECT_EQ (LnF::linearSliderLayout (0, 10, 110, 255, 10.0f, true).value, juce::Rectangle<float> (50.5f, 10.0f, 9.0f, 255.0f));

    // Horizontal 560 x 30: 9-pixel track, thumb 0.62 x 30.
    const auto atMin = LnF::linearSliderLayout (61, 494, 560, 30, 61.0f, false);
    // Horizontally, the track is centred on y 494 + 15 = 509, so it starts at 504.5. At the left
    // end the fill has zero width and the thumb is centred on the position.
    EXPECT_EQ (atMin.track, juce::Rectangle<float> (61.0f, 504.5f, 560.0f, 9.0f));
    EXPECT_FLOAT_EQ (atMin.value.getWidth(), 0.0f);
    EXPECT_FLOAT_EQ (atMin.thumb.getCentreX(), 61.0f);
    EXPECT_FLOAT_EQ (atMin.thumb.getWidth(), 0.62f * 30.0f);
    EXPECT_FLOAT_EQ (atMin.thumb.getCentreY(), 509.0f);
    EXPECT_EQ (atMin.glowRadius, 3);

    // At the right end, position 621, the fill covers the whole track.
    EXPECT_EQ (LnF::linearSliderLayout (61, 494, 560, 30, 621.0f, false).value, atMin.track);

    // Beyond the ends the fill stops at the track, the thumb does not.
    const auto beyond = LnF::linearSliderLayout (61, 494, 560, 30, 700.0f, false);
    // The fill is clipped to the track, but the thumb follows the position even outside it.
    EXPECT_EQ (beyond.value, atMin.track);
    EXPECT_FLOAT_EQ (beyond.thumb.getCentreX(), 700.0f);
    const auto before = LnF::linearSliderLayout (61, 494, 560, 30, 10.0f, false);
    EXPECT_FLOAT_EQ (before.value.getWidth(), 0.0f);
    EXPECT_FLOAT_EQ (before.thumb.getCentreX(), 10.0f);

    // A short slider: track half its height, thumb 0.62 of it.
    const auto small = LnF::linearSliderLayout (0, 0, 100, 10, 50.0f, false);
    // With a 10-pixel height the track is half of it, 5, smaller than the 9 used above; the thumb
    // is 0.62 of 10, which is 6.2.
    EXPECT_FLOAT_EQ (small.track.getHeight(), 5.0f);
    EXPECT_FLOAT_EQ (small.thumb.getWidth(), 6.2f);
}

TEST (VesperhazeLookAndFeel, LinearSliderFillTakesTheAccentOrMutedWhenDisabled)
{
    LnF lnf;
    // The colour of the bare track as drawn; the fills are expected as accent colours with alpha
    // composited over it.
    const juce::Colour track (0xff15171d);
    const auto over = [&] (juce::Colour c) { return track.overlaidWith (c); };

    // Horizontal 400 x 30, value at x 300: sample the fill at x 100, middle of the track.
    const auto fill = [&] (bool enabled, bool violet)
    {
        return drawLinear (lnf, false, enabled, violet, 300.0f, 400, 30).getPixelAt (100, 15);
    };
    // An enabled fill uses the accent at alpha 230, cyan by default and violet with violetAccent.
    // A disabled fill uses the muted text colour at alpha 128 for either accent.
    expectColourNear (fill (true, false), over (Palette::accentCyan.withAlpha ((juce::uint8) 230)));
    expectColourNear (fill (true, true), over (Palette::accentViolet.withAlpha ((juce::uint8) 230)));
    expectColourNear (fill (false, false), over (Palette::textMuted.withAlpha ((juce::uint8) 128)));
    expectColourNear (fill (false, true), over (Palette::textMuted.withAlpha ((juce::uint8) 128)));

    // Beyond the value: the bare track.
    EXPECT_EQ (drawLinear (lnf, false, true, false, 300.0f, 400, 30).getPixelAt (350, 15), track);

    // Vertical: the fill grows from the bottom.
    const auto vertical = drawLinear (lnf, true, true, false, 100.0f, 110, 255);
    // Vertical with position 100 on the 255-pixel track: y 50 lies above the position and shows
    // the bare track, while y 200 lies below it and is filled.
    EXPECT_EQ (vertical.getPixelAt (55, 50), track);
    expectColourNear (vertical.getPixelAt (55, 200), over (Palette::accentCyan.withAlpha ((juce::uint8) 230)));
}

TEST (VesperhazeLookAndFeel, LinearSliderThumbImageDimsAndLosesItsGlowWhenDisabled)
{
    LnF lnf;
    // Horizontal 400 x 30 at x 200: thumb 18.6 square centred on (200, 15),
    // glow radius 3. Above the thumb and clear of the track only the glow draws.
    const auto enabled = drawLinear (lnf, false, true, false, 200.0f, 400, 30);
    const auto disabled = drawLinear (lnf, false, false, false, 200.0f, 400, 30);

    // This box, x 195 to 206 and y 2 to 5, lies above the thumb's 18.6-pixel square, which spans
    // about y 5.7 to 24.3. It is also clear of the 9-pixel track at y 10.5 to 19.5.
    const juce::Rectangle<int> aboveThumb (195, 2, 11, 3);
    EXPECT_GT (maxAlpha (enabled, aboveThumb), 5);
    EXPECT_EQ (maxAlpha (disabled, aboveThumb), 0);

    EXPECT_EQ (enabled.getPixelAt (200, 15).getAlpha(), 255);
    // The centre pixel is opaque in both drawings, and the disabled one is darker.
    EXPECT_LT (disabled.getPixelAt (200, 15).getBrightness(), enabled.getPixelAt (200, 15).getBrightness());

    // The glow takes the accent's light colour.
    const auto cyanGlow = strongestPixel (enabled, aboveThumb);
    const auto violetGlow = strongestPixel (drawLinear (lnf, false, true, true, 200.0f, 400, 30), aboveThumb);
    // Green above red marks the cyan glow; red above green marks the violet one.
    EXPECT_GT (cyanGlow.getGreen(), cyanGlow.getRed());
    EXPECT_GT (violetGlow.getRed(), violetGlow.getGreen());
}

TEST (VesperhazeLookAndFeel, LinearSliderWithoutThumbImageDrawsAPlainDisc)
{
    ImagelessLookAndFeel lnf;
    // Pixel (200, 7) lies inside the fallback disc but above the track, so it shows the disc
    // colour alone. Disabled, the disc uses one fixed grey whatever the accent.
    expectColourNear (drawLinear (lnf, false, true, false, 200.0f, 400, 30).getPixelAt (200, 7), Palette::accentCyan);
    expectColourNear (drawLinear (lnf, false, true, true, 200.0f, 400, 30).getPixelAt (200, 7), Palette::accentViolet);
    expectColourNear (drawLinear (lnf, false, false, true, 200.0f, 400, 30).getPixelAt (200, 7), juce::Colour (0xff3a3d46));

    // No glow without the image.
    EXPECT_EQ (maxAlpha (drawLinear (lnf, false, true, false, 200.0f, 400, 30), { 195, 0, 11, 4 }), 0);
}

//==============================================================================
namespace
{
// The start and end angles span 1.6 pi, which is 288 degrees, symmetric about 2 pi. The middle of
// the range therefore points straight up, and each end lies 144 degrees from it.
constexpr float kStart = juce::MathConstants<float>::pi * 1.2f;
constexpr float kEnd = juce::MathConstants<float>::pi * 2.8f;
// Every knob drawing is rendered at 4x, and tick positions are scaled by the same factor.
constexpr float kScale = 4.0f;

// position is the normalised 0..1 value of the knob.
juce::Image drawKnob (LnF& lnf, float position, bool enabled, bool violet = false)
{
    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow);
    slider.setEnabled (enabled);
    if (violet)
        slider.getProperties().set (violetAccent, true);
    return render (78, 78, kScale, [&] (juce::Graphics& g)
    {
        lnf.drawRotarySlider (g, 0, 0, 78, 78, position, kStart, kEnd, slider);
    });
}

// Which ticks of a drawn knob show the accent colour.
std::vector<bool> litTicks (const juce::Image& image)
{
    // A layout at position 0 is used only for the tick geometry, which these tests use for
    // drawings at every value.
    const auto layout = LnF::rotaryLayout (0, 0, 78, 78, 0.0f, kStart, kEnd);
    std::vector<bool> lit;
    for (int i = 0; i < LnF::rotaryTickCount; ++i)
    {
        const auto tick = LnF::rotaryTick (layout, i);
        // Samples the midpoint of each tick line in image pixels and counts the tick as lit when
        // the pixel is strongly blue and low in red.
        const auto mid = tick.getPointAlongLineProportionally (0.5f) * kScale;
        const auto c = image.getPixelAt (juce::roundToInt (mid.x), juce::roundToInt (mid.y));
        lit.push_back (c.getBlue() > 200 && c.getRed() < 120);
    }
    return lit;
}

// The expected pattern has the first count ticks lit and the rest dark.
std::vector<bool> firstLit (int count)
{
    std::vector<bool> lit (LnF::rotaryTickCount, false);
    for (int i = 0; i < count; ++i)
        lit[(size_t) i] = true;
    return lit;
}
}

TEST (VesperhazeLookAndFeel, RotaryLayoutGeometry)
{
    // A 78 x 78 area: R 39, knob diameter about 63.96, ticks from 35.1 to 39.
    const auto layout = LnF::rotaryLayout (772, 502, 78, 78, 0.5f, kStart, kEnd);
    // The radius is half the smaller side, 39, and the centre is the area's middle, (772 + 39, 502
    // + 39). The knob disc is 0.82 of the 78-pixel side, 63.96.
    EXPECT_FLOAT_EQ (layout.radius, 39.0f);
    EXPECT_FLOAT_EQ (layout.centreX, 811.0f);
    EXPECT_FLOAT_EQ (layout.centreY, 541.0f);
    EXPECT_NEAR (layout.knob.getWidth(), 63.96f, 1.0e-4f);
    EXPECT_NEAR (layout.knob.getCentreX(), 811.0f, 1.0e-4f);
    // At position 0.5 the angle is 1.2 pi + 0.5 × 1.6 pi = 2 pi.
    EXPECT_FLOAT_EQ (layout.angle, juce::MathConstants<float>::twoPi);

    for (int i = 0; i < LnF::rotaryTickCount; ++i)
    {
        const auto tick = LnF::rotaryTick (layout, i);
        // Every tick runs from 0.9 of the radius, 35.1, out to the rim at 39.
        EXPECT_NEAR (tick.getStart().getDistanceFrom ({ 811.0f, 541.0f }), 35.1f, 1.0e-3f);
        EXPECT_NEAR (tick.getEnd().getDistanceFrom ({ 811.0f, 541.0f }), 39.0f, 1.0e-3f);
    }

    // The first tick sits at the start angle (measured clockwise from 12 o'clock),
    // the middle one straight up when the range is symmetric.
    const auto first = LnF::rotaryTick (layout, 0);
    EXPECT_NEAR (first.getEndX(), 811.0f + 39.0f * std::sin (kStart), 1.0e-3f);
    EXPECT_NEAR (first.getEndY(), 541.0f - 39.0f * std::cos (kStart), 1.0e-3f);
    // Tick 10 ends at the top of the area, y 502, directly above the centre.
    EXPECT_NEAR (LnF::rotaryTick (layout, 10).getEndX(), 811.0f, 1.0e-3f);
    EXPECT_NEAR (LnF::rotaryTick (layout, 10).getEndY(), 502.0f, 1.0e-3f);

    // A non-square area uses the smaller side.
    EXPECT_FLOAT_EQ (LnF::rotaryLayout (0, 0, 120, 60, 0.0f, kStart, kEnd).radius, 30.0f);
}

TEST (VesperhazeLookAndFeel, RotaryTicksLightUpToTheValue)
{
    LnF lnf;
    // A tick lights once the value reaches it. 0 lights only the first tick, 0.5 lights eleven and
    // 1 lights twenty-one. 0.049 still lights one while 0.05 lights two, which pins down the step
    // for the second tick.
    const struct { float position; int lit; } cases[] = {
        { 0.0f, 1 }, { 0.5f, 11 }, { 1.0f, 21 }, { 0.26f, 6 }, { 0.049f, 1 }, { 0.05f, 2 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.position);
        const auto layout = LnF::rotaryLayout (0, 0, 78, 78, c.position, kStart, kEnd);
        std::vector<bool> geometryLit;
        for (int i = 0; i < LnF::rotaryTickCount; ++i)
            geometryLit.push_back (LnF::isRotaryTickLit (layout, i));
        // The geometry rule and the drawn pixels must agree, so changing one without the other
        // fails here.
        EXPECT_EQ (geometryLit, firstLit (c.lit));
        EXPECT_EQ (litTicks (drawKnob (lnf, c.position, true)), firstLit (c.lit));
    }
}

TEST (VesperhazeLookAndFeel, DisabledKnobLightsNoTickAndDimsItsFace)
{
    LnF lnf;
    // Disabled, no tick lights, even at full value.
    EXPECT_EQ (litTicks (drawKnob (lnf, 1.0f, false)), firstLit (0));

    const auto centre = juce::roundToInt (39.0f * kScale);
    // The image face is opaque at the centre when enabled and drawn at about half opacity when
    // disabled.
    EXPECT_EQ (drawKnob (lnf, 0.3f, true).getPixelAt (centre, centre).getAlpha(), 255);
    EXPECT_NEAR (drawKnob (lnf, 0.3f, false).getPixelAt (centre, centre).getAlpha(), 128, 3);

    // Without the image: a gradient disc whose top is 0.6 as bright when disabled.
    ImagelessLookAndFeel imageless;
    // This point is two pixels below the top of the 0.82-sized fallback disc, in image pixels. The
    // disabled top must be 0.6 as bright as the enabled one, and the lower point at y 70 must be
    // darker than the top.
    const auto nearTop = juce::roundToInt ((39.0f - 0.82f * 39.0f + 2.0f) * kScale);
    const auto enabledTop = drawKnob (imageless, 0.3f, true).getPixelAt (centre, nearTop);
    const auto disabledTop = drawKnob (imageless, 0.3f, false).getPixelAt (centre, nearTop);
    EXPECT_EQ (enabledTop.getAlpha(), 255);
    EXPECT_NEAR (disabledTop.getBrightness() / enabledTop.getBrightness(), 0.6f, 0.05f);
    EXPECT_LT (drawKnob (imageless, 0.3f, true).getPixelAt (centre, juce::roundToInt (70.0f * kScale)).getBrightness(),
               enabledTop.getBrightness());
}

TEST (VesperhazeLookAndFeel, KnobImageTurnsWithTheValueAndIsUprightInTheMiddle)
{
    LnF lnf;
    // The image's pointer is its brightest blue: find where it lands on a
    // circle around the centre (degrees clockwise from 12 o'clock).
    const auto pointerAngle = [&] (float position)
    {
        const auto image = drawKnob (lnf, position, true);
        const auto c = 39.0f * kScale, r = 0.55f * 39.0f * kScale;
        // The score favours blue and green over red, so it peaks on the pointer.
        const auto score = [&] (int step)
        {
            const auto a = juce::degreesToRadians ((float) step * 0.5f);
            const auto p = image.getPixelAt (juce::roundToInt (c + r * std::sin (a)), juce::roundToInt (c - r * std::cos (a)));
            return (float) p.getBlue() + (float) p.getGreen() - (float) p.getRed();
        };
        // Averages the unit vectors of all half-degree steps that score within 80 % of the best,
        // then takes atan2 of the sums. This gives a centre angle even when the bright region
        // spans several steps or straddles 0 degrees.
        float best = 0.0f;
        for (int step = 0; step < 720; ++step)
            best = juce::jmax (best, score (step));

        float sx = 0.0f, sy = 0.0f;
        for (int step = 0; step < 720; ++step)
            if (score (step) > 0.8f * best)
            {
                const auto a = juce::degreesToRadians ((float) step * 0.5f);
                sx += std::sin (a);
                sy += std::cos (a);
            }
        return juce::radiansToDegrees (std::atan2 (sx, sy));
    };

    // The middle points straight up; full and zero values turn the pointer by plus and minus 144
    // degrees, half of the 288-degree sweep.
    EXPECT_NEAR (pointerAngle (0.5f), 0.0f, 2.0f);
    EXPECT_NEAR (pointerAngle (1.0f), juce::radiansToDegrees (0.5f * (kEnd - kStart)), 2.0f);
    EXPECT_NEAR (pointerAngle (0.0f), -juce::radiansToDegrees (0.5f * (kEnd - kStart)), 2.0f);
}

TEST (VesperhazeLookAndFeel, VioletAccentDoesNotChangeTheKnob)
{
    LnF lnf;
    // The rotary drawing ignores the violet flag, so both images must match exactly.
    EXPECT_TRUE (sameImage (drawKnob (lnf, 0.7f, true, false), drawKnob (lnf, 0.7f, true, true)));
}
