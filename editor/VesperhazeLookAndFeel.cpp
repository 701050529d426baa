/*
 * Draws the editor's controls on top of LookAndFeel_V4. The constructor sets the colour scheme and
 * decodes four embedded images once. Static geometry helpers turn a component's size into
 * rectangles, paths and angles, and the draw overrides paint from that geometry. Buttons and combo
 * boxes share one rounded plate built from plateBounds, plateCornerRadius and plateSourceArea,
 * sliders use linearSliderLayout, and the knob uses rotaryLayout with its tick helpers. Each image
 * path checks isValid and falls back to vector fills, so a failed decode only changes the look.
 * Style choices reach the drawing through component properties read at paint time.
 */
#include "editor/VesperhazeLookAndFeel.h"

#include "editor/EmbeddedFonts.h"
#include "editor/Palette.h"
#include "editor/StyleIds.h"

#include <BinaryData.h>

namespace
{
// Fill used for a button or combo box plate when its image did not decode.
const juce::Colour plateFallbackColour { 0xff08090c };
const juce::Colour sliderTrackColour { 0xff15171d };
const juce::Colour inactiveColour { 0xff3a3d46 };      // disabled thumb, unlit tick
// Gradient ends of the fallback knob, top to bottom; the top end is dimmed when the slider is
// disabled.
const juce::Colour knobTopColour { 0xff3a3d42 };
const juce::Colour knobBottomColour { 0xff101113 };

// Draws the source part of a plate image stretched onto dest, clipped to dest's
// rounded outline.
void drawPlateImage (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> source,
                     juce::Rectangle<float> dest, float cornerRadius)
{
    // An empty destination or a null image draws nothing; plateBounds gives width 0 for a
    // component 2 pixels wide or less, which ends here.
    if (dest.getWidth() <= 0.0f || dest.getHeight() <= 0.0f || image.isNull())
        return;

    // Restores the clip when the function returns, so the rounded clip does not cut the overlay
    // and border the caller draws next.
    juce::Graphics::ScopedSaveState state (g);

    juce::Path clip;
    clip.addRoundedRectangle (dest, cornerRadius);
    g.reduceClipRegion (clip);

    // Destination coordinates are truncated to whole pixels, and the source part is stretched to
    // fill them, so its 4:1 shape is not kept for plates of other proportions.
    g.drawImage (image, (int) dest.getX(), (int) dest.getY(), (int) dest.getWidth(), (int) dest.getHeight(),
                 source.getX(), source.getY(), source.getWidth(), source.getHeight());
}

// Pressed wins over highlighted; neither leaves the plate as it is.
void drawPressOverlay (juce::Graphics& g, juce::Rectangle<float> r, float k, bool highlighted, bool down)
{
    if (down)
        g.setColour (juce::Colours::white.withAlpha (0.1f));
    else if (highlighted)
        g.setColour (juce::Colours::white.withAlpha (0.06f));
    else
        return;

    g.fillRoundedRectangle (r, k);
}

// Returns a null image when the bytes cannot be decoded; the drawing code tests isValid before
// using the result.
juce::Image decode (const char* data, int size)
{
    return juce::ImageFileFormat::loadFrom (data, (size_t) size);
}
}

VesperhazeLookAndFeel::VesperhazeLookAndFeel()
{
    // Colours read through colour IDs by the stock drawing code and components; parts painted by
    // the overrides below take their colours from Palette directly instead.
    setColour (juce::ResizableWindow::backgroundColourId, Palette::background);
    setColour (juce::Slider::backgroundColourId, Palette::panel);
    setColour (juce::Slider::trackColourId, Palette::accentCyan);
    setColour (juce::Slider::thumbColourId, Palette::accentCyan);
    setColour (juce::Slider::textBoxTextColourId, Palette::textPrimary);
    setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0xff07080b));
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::black.withAlpha (0.5f));
    setColour (juce::ComboBox::backgroundColourId, Palette::panel);
    setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
    setColour (juce::ComboBox::textColourId, Palette::textPrimary);
    setColour (juce::ComboBox::arrowColourId, Palette::accentCyanLight);
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff0d0f14));
    setColour (juce::PopupMenu::textColourId, Palette::textPrimary);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, Palette::accentCyan.withAlpha (0.28f));
    setColour (juce::PopupMenu::highlightedTextColourId, Palette::textPrimary);
    setColour (juce::Label::textColourId, Palette::textPrimary);
    setColour (juce::TextButton::buttonColourId, Palette::panel);
    setColour (juce::TextButton::textColourOffId, Palette::textMuted);
    setColour (juce::TextButton::textColourOnId, Palette::accentCyanLight);

    // Each image is decoded once here and kept for the object's lifetime; a failed decode leaves a
    // null image, and the vector fallback is drawn instead.
    knobImage = decode (BinaryData::Quorvelknob_png, BinaryData::Quorvelknob_pngSize);
    rectOffImage = decode (BinaryData::Quorvelrectoff_png, BinaryData::Quorvelrectoff_pngSize);
    rectOnImage = decode (BinaryData::Quorvelrecton_png, BinaryData::Quorvelrecton_pngSize);
    sliderThumbImage = decode (BinaryData::Talvishslider_thumb_png, BinaryData::Talvishslider_thumb_pngSize);
}

VesperhazeLookAndFeel::~VesperhazeLookAndFeel() = default;

//==============================================================================
juce::Rectangle<float> VesperhazeLookAndFeel::plateBounds (int width, int height)
{
    // Insets by 1 so a 1-pixel stroke centred on the edge stays inside the component; sizes below
    // 2 clamp to 0. Example: 100 x 30 gives {1, 1, 98, 28}.
    return { 1.0f, 1.0f, (float) juce::jmax (width - 2, 0), (float) juce::jmax (height - 2, 0) };
}

float VesperhazeLookAndFeel::plateCornerRadius (juce::Rectangle<float> plate)
{
    // Scales with plate height: a 28-high plate gets a radius of 6.16.
    return 0.22f * plate.getHeight();
}

int VesperhazeLookAndFeel::toggledGlowRadius (juce::Rectangle<float> plate)
{
    // For a 28-high plate, 0.35 x 28 = 9.8, which rounds to 10.
    return juce::roundToInt (0.35f * plate.getHeight());
}

VesperhazeLookAndFeel::Chevron VesperhazeLookAndFeel::comboBoxChevron (int width, int height)
{
    // All sizes scale from t. Example: width 120 and height 24 give t = 6.24, an arrow zone 13.728
    // wide starting at x 106.272, and a centre at (113.136, 12). The stroke width is 1.3, because
    // 0.16 t is about 1.0, which is below that floor.
    const auto t = 0.26f * (float) height;
    const auto zoneWidth = 2.2f * t;
    const auto zoneX = (float) width - zoneWidth;
    const auto cx = zoneX + 0.5f * zoneWidth;
    const auto cy = 0.5f * (float) height;

    Chevron chevron { { zoneX, 0.0f, zoneWidth, (float) height }, {}, juce::jmax (0.16f * t, 1.3f) };
    // A V pointing down: both ends sit 0.2 t above the centre and the tip sits 0.28 t below it.
    chevron.path.startNewSubPath (cx - 0.42f * t, cy - 0.2f * t);
    chevron.path.lineTo (cx, cy + 0.28f * t);
    chevron.path.lineTo (cx + 0.42f * t, cy - 0.2f * t);
    return chevron;
}

VesperhazeLookAndFeel::LinearSliderLayout VesperhazeLookAndFeel::linearSliderLayout (int x, int y, int width, int height,
                                                                                     float sliderPos, bool vertical)
{
    const auto fx = (float) x, fy = (float) y, fw = (float) width, fh = (float) height;

    LinearSliderLayout layout {};
    float thickness, thumbSize, thumbX, thumbY;

    // Track thickness is half the cross size, capped at 9, and centred across it. Example: a
    // horizontal 200 x 20 slider at the origin gives thickness 9, track {0, 5.5, 200, 9}, thumb
    // size min(12.4, 22) = 12.4 and glow radius round(1.98) = 2.
    if (vertical)
    {
        thickness = juce::jmin (0.5f * fw, 9.0f);
        layout.track = { (fw - thickness) * 0.5f + fx, fy, thickness, fh };
        const auto p = juce::jlimit (layout.track.getY(), layout.track.getBottom(), sliderPos);
        // Vertically, the fill runs from the clamped position down to the bottom of the track.
        layout.value = layout.track.withTop (p);
        thumbSize = juce::jmin (0.6f * fw, 26.0f);
        thumbX = fx + 0.5f * fw;
        thumbY = sliderPos;
    }
    else
    {
        thickness = juce::jmin (0.5f * fh, 9.0f);
        layout.track = { fx, (fh - thickness) * 0.5f + fy, fw, thickness };
        const auto p = juce::jlimit (layout.track.getX(), layout.track.getRight(), sliderPos);
        // Horizontally, the fill runs from the left end to the clamped position. A sliderPos of
        // 250 on the 200-wide track fills all of it, while the thumb is still centred at 250.
        layout.value = layout.track.withRight (p);
        thumbSize = juce::jmin (0.62f * fh, 22.0f);
        thumbX = sliderPos;
        thumbY = fy + 0.5f * fh;
    }

    // The thumb follows the unclamped position; only the fill stops at the ends.
    layout.cornerRadius = 0.5f * thickness;
    layout.thumb = { thumbX - 0.5f * thumbSize, thumbY - 0.5f * thumbSize, thumbSize, thumbSize };
    layout.glowRadius = juce::roundToInt (0.16f * thumbSize);
    return layout;
}

VesperhazeLookAndFeel::RotaryLayout VesperhazeLookAndFeel::rotaryLayout (int x, int y, int width, int height,
                                                                         float sliderPosProportional,
                                                                         float rotaryStartAngle, float rotaryEndAngle)
{
    RotaryLayout layout {};
    // The radius is half the smaller side. An 80 x 60 area gives radius 30 and a knob 49.2 across,
    // which leaves the ring from 27 to 30 free for the ticks.
    layout.centreX = 0.5f * (float) width + (float) x;
    layout.centreY = 0.5f * (float) height + (float) y;
    layout.radius = 0.5f * juce::jmin ((float) height, (float) width);
    layout.startAngle = rotaryStartAngle;
    layout.endAngle = rotaryEndAngle;
    // Linear in the proportional position: 0.5 gives the midpoint between the start and end
    // angles.
    layout.angle = (rotaryEndAngle - rotaryStartAngle) * sliderPosProportional + rotaryStartAngle;

    const auto diameter = 2.0f * (0.82f * layout.radius);
    layout.knob = { layout.centreX - 0.5f * diameter, layout.centreY - 0.5f * diameter, diameter, diameter };
    return layout;
}

float VesperhazeLookAndFeel::rotaryTickAngle (const RotaryLayout& layout, int index)
{
    const auto range = layout.endAngle - layout.startAngle;
    // Index 0 lands on the start angle and index 20 on the end angle, so the 21 ticks split the
    // range into 20 equal steps.
    return ((float) index / 20.0f) * range + layout.startAngle;
}

juce::Line<float> VesperhazeLookAndFeel::rotaryTick (const RotaryLayout& layout, int index)
{
    const auto a = rotaryTickAngle (layout, index);
    // Angles are measured clockwise from straight up, so x uses the sine and y the negative
    // cosine. Each tick runs from 0.9 of the radius out to the full radius.
    const auto sinA = std::sin (a), cosA = std::cos (a);
    const auto inner = 0.9f * layout.radius;
    return { layout.centreX + inner * sinA, layout.centreY - inner * cosA,
             layout.centreX + layout.radius * sinA, layout.centreY - layout.radius * cosA };
}

bool VesperhazeLookAndFeel::isRotaryTickLit (const RotaryLayout& layout, int index)
{
    // The 0.001 allowance keeps a tick lit when its angle equals the value angle up to float
    // rounding, as with the last tick at full scale.
    return rotaryTickAngle (layout, index) <= layout.angle + 0.001f;
}

//==============================================================================
void VesperhazeLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                  bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // Chrome styling is chosen by the chromeButton property; a missing property converts to false
    // and gives the plain style. The colour argument is ignored, and colours come from Palette.
    const auto r = plateBounds (button.getWidth(), button.getHeight());
    const auto k = plateCornerRadius (r);
    const auto chrome = static_cast<bool> (button.getProperties()[chromeButton]);
    const auto toggled = button.getToggleState();

    // Plain style: a panel fill with a faint accent outline, then the shared hover and press tint.
    if (! chrome)
    {
        g.setColour (Palette::panel);
        g.fillRoundedRectangle (r, k);
        g.setColour (Palette::accentCyan.withAlpha (0.35f));
        g.drawRoundedRectangle (r, k, 1.0f);
        drawPressOverlay (g, r, k, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
        return;
    }

    const auto enabled = button.isEnabled();

    // The glow of a toggled button is drawn before the plate, so the plate is painted over it.
    if (toggled)
    {
        juce::Path outline;
        outline.addRoundedRectangle (r, k);
        juce::DropShadow (Palette::accentCyan.withAlpha (0.3f), toggledGlowRadius (r), {}).drawForPath (g, outline);
    }

    const auto& plate = toggled ? rectOnImage : rectOffImage;
    if (plate.isValid())
    {
        // Disabled plates are drawn at half opacity, and the opacity is set back to 1 before the
        // overlay and border are drawn.
        g.setOpacity (enabled ? 1.0f : 0.5f);
        drawPlateImage (g, plate, plateSourceArea(), r, k);
        g.setOpacity (1.0f);
    }
    else
    {
        g.setColour (plateFallbackColour);
        g.fillRoundedRectangle (r, k);
    }

    drawPressOverlay (g, r, k, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    // Toggled buttons get the light accent at full alpha and a thicker 1.6 stroke. When disabled,
    // the border alpha is halved on top of its own alpha.
    const auto border = toggled ? Palette::accentCyanLight : Palette::accentCyan.withAlpha (0.45f);
    g.setColour (border.withMultipliedAlpha (enabled ? 1.0f : 0.5f));
    g.drawRoundedRectangle (r, k, toggled ? 1.6f : 1.1f);
}

juce::Font VesperhazeLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // Example: a 30-high button gets a 13.2 font.
    return barlowCondensedMediumFont (0.44f * (float) buttonHeight);
}

void VesperhazeLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // Colour follows only the toggle state; highlight and press are shown by the background
    // overlay. The font size repeats getTextButtonFont's 0.44 of the height, so the two must
    // change together.
    const auto colour = button.getToggleState() ? Palette::accentCyanLight : Palette::textMuted;
    g.setColour (colour.withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));
    g.setFont (barlowCondensedMediumFont (0.44f * (float) button.getHeight()));
    // Text is centred on the whole button, and the final true lets it be shortened with an
    // ellipsis when it does not fit.
    g.drawText (button.getButtonText(),
                juce::Rectangle<float> (0.0f, 0.0f, (float) button.getWidth(), (float) button.getHeight()),
                juce::Justification::centred, true);
}

juce::Font VesperhazeLookAndFeel::getPopupMenuFont()
{
    return barlowCondensedLightFont (15.0f);
}

void VesperhazeLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown,
                                          int, int, int, int, juce::ComboBox& box)
{
    // The button geometry arguments are ignored: the plate covers the whole box, and the chevron
    // position comes from comboBoxChevron. Disabled boxes fade to 0.6, where buttons fade to 0.5.
    const auto r = plateBounds (width, height);
    const auto k = plateCornerRadius (r);
    const auto enabled = box.isEnabled();

    if (rectOffImage.isValid())
    {
        g.setOpacity (enabled ? 1.0f : 0.6f);
        drawPlateImage (g, rectOffImage, plateSourceArea(), r, k);
        g.setOpacity (1.0f);
    }
    else
    {
        g.setColour (plateFallbackColour.withAlpha (enabled ? 1.0f : 0.6f));
        g.fillRoundedRectangle (r, k);
    }

    const auto borderAlpha = ! enabled ? 0.35f : (isButtonDown ? 1.0f : 0.75f);
    g.setColour (Palette::accentCyanLight.withAlpha (borderAlpha));
    g.drawRoundedRectangle (r, k, 1.3f);

    const auto chevron = comboBoxChevron (width, height);
    g.setColour (Palette::accentCyanLight);
    // The chevron keeps its full colour even when the box is disabled. Rounded caps and joins
    // soften its three-point stroke.
    g.strokePath (chevron.path, juce::PathStrokeType (chevron.strokeWidth, juce::PathStrokeType::curved,
                                                      juce::PathStrokeType::rounded));
}

juce::Font VesperhazeLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    // 0.46 of the height, so a 24-high box gets a font of about 11.
    return barlowCondensedMediumFont (0.46f * (float) box.getHeight());
}

juce::Font VesperhazeLookAndFeel::getLabelFont (juce::Label& label)
{
    // Returns the label's own font, so each label keeps the font it was given rather than a
    // look-and-feel default.
    return label.getFont();
}

//==============================================================================
void VesperhazeLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                              float sliderPos, float, float,
                                              juce::Slider::SliderStyle style, juce::Slider& slider)
{
    const auto enabled = slider.isEnabled();
    // The violetAccent property swaps the fill and glow colours; without it the slider uses cyan.
    // The min and max position arguments are ignored.
    const auto violet = static_cast<bool> (slider.getProperties()[violetAccent]);
    const auto accent = violet ? Palette::accentViolet : Palette::accentCyan;
    const auto glow = violet ? Palette::accentVioletLight : Palette::accentCyanLight;

    // Only LinearVertical counts as vertical; every other style is laid out horizontally.
    const auto layout = linearSliderLayout (x, y, width, height, sliderPos, style == juce::Slider::LinearVertical);
    const auto c = layout.cornerRadius;

    // Draw order: the dark track, the value fill, a thin black outline over both, and then the
    // thumb on top.
    g.setColour (sliderTrackColour);
    g.fillRoundedRectangle (layout.track, c);

    g.setColour (enabled ? accent.withAlpha (0.9f) : Palette::textMuted.withAlpha (0.5f));
    g.fillRoundedRectangle (layout.value, c);

    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawRoundedRectangle (layout.track, c, 1.0f);

    // The image is stretched into the thumb square, and the glow around the disc is added only
    // when the slider is enabled.
    if (sliderThumbImage.isValid())
    {
        g.setOpacity (enabled ? 1.0f : 0.5f);
        g.drawImage (sliderThumbImage, layout.thumb, juce::RectanglePlacement::stretchToFit);
        g.setOpacity (1.0f);

        if (enabled)
        {
            juce::Path disc;
            disc.addEllipse (layout.thumb);
            juce::DropShadow (glow.withAlpha (0.4f), layout.glowRadius, {}).drawForPath (g, disc);
        }
    }
    else
    {
        // Fallback thumb: a flat disc, grey when disabled.
        g.setColour (enabled ? accent : inactiveColour);
        g.fillEllipse (layout.thumb);
    }
}

void VesperhazeLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                              float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                                              juce::Slider& slider)
{
    const auto layout = rotaryLayout (x, y, width, height, sliderPosProportional, rotaryStartAngle, rotaryEndAngle);
    const auto enabled = slider.isEnabled();
    const auto diameter = layout.knob.getWidth();

    // Ticks lie between 0.9 and 1 of the radius, outside the knob's 0.82. A tick is lit only when
    // the slider is enabled and the value angle has reached it.
    for (int i = 0; i < rotaryTickCount; ++i)
    {
        g.setColour (enabled && isRotaryTickLit (layout, i) ? Palette::accentCyan : inactiveColour);
        g.drawLine (rotaryTick (layout, i), 1.6f);
    }

    if (knobImage.isValid())
    {
        // Upright at the middle of the range, turned with the value.
        const auto rotation = layout.angle - 0.5f * (rotaryStartAngle + rotaryEndAngle);

        // saveState and restoreState bracket the clip, rotation and opacity, so the outline ring
        // below is drawn unrotated and unclipped. Example: start -2.4, end 2.4 and position 0.75
        // give angle 1.2 and rotation 1.2 radians clockwise.
        g.saveState();
        juce::Path face;
        // The clip is an ellipse inset by 2% of the diameter, which trims the image's outer edge.
        // The rotation turns about the knob's centre, the same centre the clip uses.
        face.addEllipse (layout.knob.reduced (0.02f * diameter));
        g.reduceClipRegion (face);
        g.addTransform (juce::AffineTransform::rotation (rotation, layout.centreX, layout.centreY));
        g.setOpacity (enabled ? 1.0f : 0.5f);
        g.drawImage (knobImage, layout.knob, juce::RectanglePlacement::stretchToFit);
        g.setOpacity (1.0f);
        g.restoreState();

        // The outline is inset by half a pixel so its 1-pixel stroke stays inside the knob square.
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.drawEllipse (layout.knob.reduced (0.5f), 1.0f);
    }
    else
    {
        // Fallback knob: a vertical gradient from the top colour, dimmed to 60% brightness when
        // disabled, down to the bottom colour, then a dark rim.
        const auto top = knobTopColour.withMultipliedBrightness (enabled ? 1.0f : 0.6f);
        g.setGradientFill (juce::ColourGradient (top, layout.centreX, layout.knob.getY(),
                                                 knobBottomColour, layout.centreX, layout.knob.getY() + diameter, false));
        g.fillEllipse (layout.knob);

        g.setColour (juce::Colours::black.withAlpha (0.7f));
        g.drawEllipse (layout.knob, 1.2f);
    }
}
