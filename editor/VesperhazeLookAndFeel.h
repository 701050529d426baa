#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's look: a dark colour scheme over LookAndFeel_V4, the embedded
// fonts for buttons, selectors, menus and labels, and image-based drawing of
// text buttons (plain or "chrome" plates), combo boxes, linear sliders and the
// rotary knob. Every image-based drawing has a plain vector fallback for when
// its image did not decode.
class VesperhazeLookAndFeel : public juce::LookAndFeel_V4
{
public:
    VesperhazeLookAndFeel();
    ~VesperhazeLookAndFeel() override;

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    juce::Font getPopupMenuFont() override;

    void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox& box) override;
    juce::Font getComboBoxFont (juce::ComboBox& box) override;

    juce::Font getLabelFont (juce::Label& label) override;

    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle style, juce::Slider& slider) override;
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                           juce::Slider& slider) override;

    //==============================================================================
    // Geometry of the drawings, computed before anything is drawn.

    // Every plate image is drawn from this part of the image, whatever its size.
    static juce::Rectangle<int> plateSourceArea() { return { 40, 45, 520, 130 }; }

    // A button's or combo box's local bounds reduced by 1 on every side.
    static juce::Rectangle<float> plateBounds (int width, int height);
    static float plateCornerRadius (juce::Rectangle<float> plate);
    static int toggledGlowRadius (juce::Rectangle<float> plate);

    struct Chevron
    {
        juce::Rectangle<float> zone;   // the arrow area at the right edge
        juce::Path path;               // open, three points
        float strokeWidth;
    };
    static Chevron comboBoxChevron (int width, int height);

    struct LinearSliderLayout
    {
        juce::Rectangle<float> track;
        juce::Rectangle<float> value;  // the part of the track filled with the accent
        juce::Rectangle<float> thumb;  // a square centred on the slider position
        float cornerRadius;
        int glowRadius;
    };
    static LinearSliderLayout linearSliderLayout (int x, int y, int width, int height, float sliderPos, bool vertical);

    struct RotaryLayout
    {
        float centreX, centreY, radius;
        float startAngle, endAngle, angle;
        juce::Rectangle<float> knob;   // the knob's square, diameter 1.64 x radius
    };
    static RotaryLayout rotaryLayout (int x, int y, int width, int height,
                                      float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle);
    static constexpr int rotaryTickCount = 21;
    static float rotaryTickAngle (const RotaryLayout& layout, int index);
    static juce::Line<float> rotaryTick (const RotaryLayout& layout, int index);
    static bool isRotaryTickLit (const RotaryLayout& layout, int index);

protected:
    // Decoded once by the constructor; null when the data does not decode.
    juce::Image knobImage;
    juce::Image rectOffImage;
    juce::Image rectOnImage;
    juce::Image sliderThumbImage;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VesperhazeLookAndFeel)
};
