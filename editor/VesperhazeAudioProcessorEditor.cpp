/*
 * Builds the plug-in window and keeps it in step with the processor's parameters. The constructor
 * styles each caption, binds each of the eight controls to its parameter through an attachment,
 * wires the width slider and mode box to the emblem stage, and hands the output trim to its knob.
 * resized places everything at fixed pixel positions, and paint draws the colour, the artwork and
 * the logo. parentHierarchyChanged gives the stage a backdrop that replays paint, but only while
 * the editor has a peer, and the destructor detaches the width slider from the stage before the
 * controls are destroyed.
 */
#include "editor/VesperhazeAudioProcessorEditor.h"

#include "editor/EditorText.h"
#include "editor/EmbeddedFonts.h"
#include "editor/Palette.h"
#include "editor/StyleIds.h"
#include "engine/ParameterIDs.h"
#include "engine/VesperhazeAudioProcessor.h"

#include <BinaryData.h>

namespace
{
    constexpr int editorWidth = 960;
    constexpr int editorHeight = 696;
    // Side of the output knob's square; its bounds add 24 pixels of height for the 20-pixel text
    // box below it.
    constexpr int outputKnobSize = 78;

    // The text is set without notification, so no listener runs while the editor is still being
    // built.
    void styleLabel (juce::Label& label, const juce::String& text, const juce::Font& font,
                     juce::Colour colour, juce::Justification justification)
    {
        label.setText (text, juce::dontSendNotification);
        label.setFont (font);
        label.setColour (juce::Label::textColourId, colour);
        label.setJustificationType (justification);
    }
}

VesperhazeAudioProcessorEditor::VesperhazeAudioProcessorEditor (VesperhazeAudioProcessor& p)
    : juce::AudioProcessorEditor (p)
{
    // Every attachment below binds to this state, the processor's AudioProcessorValueTreeState.
    auto& state = p.parameters;

    // Set before any child is added, so each child draws with this look-and-feel unless it has its
    // own.
    setLookAndFeel (&customLookAndFeel);

    // A failed decode leaves an invalid image, and paint skips any image that is not valid.
    backgroundImage = juce::ImageFileFormat::loadFrom (BinaryData::background_png, (size_t) BinaryData::background_pngSize);
    logoImage = juce::ImageFileFormat::loadFrom (BinaryData::ferl_logo_png, (size_t) BinaryData::ferl_logo_pngSize);

    // Header: brand, version, bypass, title and the mode subtitle.
    styleLabel (brandLabel, letterSpaced ("FERLWICK"), barlowCondensedLightFont (12.0f),
                Palette::textMuted, juce::Justification::centredLeft);
    addAndMakeVisible (brandLabel);

    styleLabel (versionLabel, "v0.1.15", barlowCondensedLightFont (12.0f),
                Palette::textMuted, juce::Justification::centredRight);
    addAndMakeVisible (versionLabel);

    bypassButton.setClickingTogglesState (true);
    bypassButton.getProperties().set (chromeButton, true);
    addAndMakeVisible (bypassButton);
    bypassAttachment = std::make_unique<ButtonAttachment> (state, ParameterIDs::bypass, bypassButton);

    styleLabel (titleLabel, "VESPERHAZE", oxaniumBoldFont (32.0f),
                Palette::textPrimary, juce::Justification::centred);
    addAndMakeVisible (titleLabel);

    styleLabel (subtitleLabel, letterSpaced ("TRANSPARENT STEREO WIDENING"), barlowCondensedLightFont (12.5f),
                Palette::textMuted, juce::Justification::centred);
    addAndMakeVisible (subtitleLabel);

    // Emblem and width row.
    addAndMakeVisible (stage);
    // The stage keeps this pointer; the destructor clears it before widthSlider is destroyed.
    stage.setWidthSlider (&widthSlider);
    // This replaces any reduction meters set earlier with the processor's own.
    stage.setProcessor (&p);

    styleLabel (widthLabel, letterSpaced ("WIDTH"), barlowCondensedMediumFont (13.0f),
                Palette::accentVioletLight, juce::Justification::centredLeft);
    addAndMakeVisible (widthLabel);

    styleLabel (widthValueLabel, {}, rajdhaniMediumFont (26.0f),
                Palette::textPrimary, juce::Justification::centredLeft);
    addAndMakeVisible (widthValueLabel);

    widthSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    // The readout maps 0..1 to 0..200 %, so one step of 0.001 is 0.2 %.
    widthSlider.setRange (0.0, 1.0, 0.001);
    widthSlider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    // A double click returns 0.5, which the readout shows as 100 %.
    widthSlider.setDoubleClickReturnValue (true, 0.5);
    widthSlider.onValueChange = [this] { updateWidthReadout(); };
    addAndMakeVisible (widthSlider);
    widthAttachment = std::make_unique<SliderAttachment> (state, ParameterIDs::width, widthSlider);
    // The attachment only fires onValueChange when the value actually changes, so this call fills
    // the readout even when the parameter equals the slider's starting value.
    widthSlider.onValueChange();

    const auto setupScaleLabel = [this] (juce::Label& label, const juce::String& text, juce::Justification justification)
    {
        styleLabel (label, text, barlowCondensedLightFont (11.0f), Palette::textMuted, justification);
        // A scale of 1 means the two-line captions are never squeezed horizontally to fit.
        label.setMinimumHorizontalScale (1.0f);
        addAndMakeVisible (label);
    };

    // These three captions sit under slider values 0, 0.5 and 1.
    setupScaleLabel (widthScaleLowLabel, "0%\nFOCUSED", juce::Justification::topLeft);
    setupScaleLabel (widthScaleMidLabel, "100%\nWIDE", juce::Justification::centredTop);
    setupScaleLabel (widthScaleHighLabel, "200%\nEXTREME", juce::Justification::topRight);

    // Mode row.
    styleLabel (modeLabel, letterSpaced ("MODE"), barlowCondensedLightFont (11.0f),
                Palette::textMuted, juce::Justification::centredLeft);
    addAndMakeVisible (modeLabel);

    // updateModeDisplay treats ID 2 as adaptive, so the order of these items matters.
    modeBox.addItem ("TRANSPARENT", 1);
    modeBox.addItem ("ADAPTIVE", 2);
    modeBox.onChange = [this] { updateModeDisplay(); };
    addAndMakeVisible (modeBox);
    modeAttachment = std::make_unique<ComboBoxAttachment> (state, ParameterIDs::widenerMode, modeBox);
    // Runs once for the same reason as the width slider: the subtitle and the stage's mode get set
    // even when the attachment reports no change.
    modeBox.onChange();

    // Tone-protection column.
    styleLabel (toneProtectionLabel, letterSpaced ("TONE PROTECTION"), oxaniumBoldFont (14.0f),
                Palette::textPrimary, juce::Justification::centred);
    addAndMakeVisible (toneProtectionLabel);

    deltaButton.setClickingTogglesState (true);
    deltaButton.getProperties().set (chromeButton, true);
    deltaButton.setTooltip ("Monitor what the suppressor is removing (dry minus wet)");
    addAndMakeVisible (deltaButton);
    deltaAttachment = std::make_unique<ButtonAttachment> (state, ParameterIDs::resonanceDeltaMonitor, deltaButton);

    qualityBox.addItem ("LIVE", 1);
    qualityBox.addItem ("STUDIO", 2);
    addAndMakeVisible (qualityBox);
    qualityAttachment = std::make_unique<ComboBoxAttachment> (state, ParameterIDs::quality, qualityBox);

    const auto setupSuppressorColumn = [this] (juce::Slider& slider, juce::Label& nameLabel, const juce::String& name,
                                               juce::Label& floorLabel, bool violet)
    {
        styleLabel (nameLabel, letterSpaced (name), barlowCondensedLightFont (10.5f),
                    Palette::textMuted, juce::Justification::centred);
        addAndMakeVisible (nameLabel);

        slider.setSliderStyle (juce::Slider::LinearVertical);
        slider.setRange (0.0, 1.0, 0.001);
        slider.setTextBoxStyle (juce::Slider::TextBoxAbove, true, 60, 20);

        // The look-and-feel reads this key and draws the harshness fader in violet rather than
        // cyan.
        if (violet)
            slider.getProperties().set (violetAccent, true);

        addAndMakeVisible (slider);

        styleLabel (floorLabel, "OFF", rajdhaniMediumFont (10.0f),
                    Palette::textMuted, juce::Justification::centred);
        addAndMakeVisible (floorLabel);
    };

    setupSuppressorColumn (resonanceSlider, resonanceNameLabel, "RESONANCE", resonanceFloorLabel, false);
    setupSuppressorColumn (harshnessSlider, harshnessNameLabel, "HARSHNESS", harshnessFloorLabel, true);

    resonanceAttachment = std::make_unique<SliderAttachment> (state, ParameterIDs::resonanceAmount, resonanceSlider);
    harshnessAttachment = std::make_unique<SliderAttachment> (state, ParameterIDs::harshnessAmount, harshnessSlider);

    // The attachments install the parameters' own text; the faders show the amount instead.
    resonanceSlider.textFromValueFunction = [] (double value) { return formatAmountText (value); };
    harshnessSlider.textFromValueFunction = [] (double value) { return formatAmountText (value); };
    // Without updateText the boxes would keep the attachments' text until the values next change.
    resonanceSlider.updateText();
    harshnessSlider.updateText();

    // Output trim.
    styleLabel (outputLabel, letterSpaced ("OUTPUT"), barlowCondensedLightFont (12.0f),
                Palette::textMuted, juce::Justification::centred);
    addAndMakeVisible (outputLabel);

    outputSlider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    outputSlider.setRange (-18.0, 6.0, 0.1);
    outputSlider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 64, 20);
    addAndMakeVisible (outputSlider);
    outputAttachment = std::make_unique<SliderAttachment> (state, ParameterIDs::outputTrim, outputSlider);

    // Tooltips: a hidden child, added last, that shows itself over the others
    // when the mouse rests on a control with a tooltip.
    addChildComponent (tooltipWindow);

    // Opening the editor hands the output trim to its knob, as one host-visible gesture.
    if (auto* trimManual = state.getParameter (ParameterIDs::outputTrimManual))
    {
        // A normalized value below 0.5 means the flag is off; when it is already on, opening the
        // editor sends the host nothing.
        if (trimManual->getValue() < 0.5f)
        {
            trimManual->beginChangeGesture();
            trimManual->setValueNotifyingHost (1.0f);
            trimManual->endChangeGesture();
        }
    }

    // setSize comes after every child exists, so the resized call it triggers positions all of
    // them.
    setSize (editorWidth, editorHeight);
    setResizable (false, false);

    // Slider text boxes and combo-box labels copy their colours when they are
    // made, before the controls are added here; let them pick up this look.
    sendLookAndFeelChange();
}

VesperhazeAudioProcessorEditor::~VesperhazeAudioProcessorEditor()
{
    // A press on the emblem still in progress ends its gesture while the width
    // slider and its attachment are there to send it.
    stage.setWidthSlider (nullptr);
    // The editor must stop using customLookAndFeel before that member is destroyed, and members
    // are destroyed after this body runs.
    setLookAndFeel (nullptr);
}

void VesperhazeAudioProcessorEditor::paint (juce::Graphics& g)
{
    // Filling first leaves opaque pixels even without valid artwork; the stage's backdrop relies
    // on this paint covering everything.
    g.fillAll (Palette::background);

    if (backgroundImage.isValid())
        g.drawImage (backgroundImage, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);

    if (logoImage.isValid())
        g.drawImage (logoImage, logoArea.toFloat(), juce::RectanglePlacement::centred);
}

// Gives the stage its backdrop while the editor is on screen; the stage is
// opaque exactly while it has one.
void VesperhazeAudioProcessorEditor::parentHierarchyChanged()
{
    // The editor has no peer when it is rendered into an image rather than shown in a window.
    const bool onScreen = getPeer() != nullptr;

    // The stage is opaque exactly while it has a backdrop, so this returns early when that state
    // already matches.
    if (onScreen == stage.isOpaque())
        return;

    if (! onScreen)
    {
        stage.setBackdrop (nullptr);
        return;
    }

    // What the editor paints under the stage, shifted into the stage's coordinates.
    stage.setBackdrop ([this] (juce::Graphics& g)
    {
        // Shifts the editor's drawing so the stage's origin meets it. Example: with the stage at
        // (16, 165), the editor's point (16, 165) is drawn at the stage's (0, 0).
        g.setOrigin (-stage.getPosition());
        paint (g);
    });
}

void VesperhazeAudioProcessorEditor::resized()
{
    brandLabel.setBounds (48, 0, 260, 78);
    bypassButton.setBounds (834, 24, 78, 30);
    // The label ends 10 pixels left of the bypass button: its x is 834 - 90 = 744, and 744 + 80 =
    // 824.
    versionLabel.setBounds (bypassButton.getX() - 90, 0, 80, 78);
    logoArea = { 457, 24, 45, 30 };

    titleLabel.setBounds (16, 83, 651, 44);
    subtitleLabel.setBounds (16, 127, 651, 38);
    // The stage fills y 165 to 456, where the width row begins.
    stage.setBounds (16, 165, 651, 291);

    widthLabel.setBounds (241, 456, 80, 34);
    widthValueLabel.setBounds (331, 456, 110, 34);
    // The slider spans x 61 to 621, and the scale captions (186 + 188 + 186 = 560) tile that span
    // exactly.
    widthSlider.setBounds (61, 494, 560, 30);
    widthScaleLowLabel.setBounds (61, 524, 186, 26);
    widthScaleMidLabel.setBounds (247, 524, 188, 26);
    widthScaleHighLabel.setBounds (435, 524, 186, 26);

    modeLabel.setBounds (227, 560, 50, 28);
    modeBox.setBounds (285, 560, 170, 28);

    toneProtectionLabel.setBounds (679, 83, 265, 28);
    deltaButton.setBounds (766, 115, 90, 22);
    qualityBox.setBounds (756, 143, 110, 24);
    resonanceNameLabel.setBounds (695, 181, 110, 22);
    harshnessNameLabel.setBounds (817, 181, 111, 22);
    resonanceSlider.setBounds (695, 203, 110, 255);
    harshnessSlider.setBounds (817, 203, 111, 255);
    resonanceFloorLabel.setBounds (695, 458, 110, 16);
    harshnessFloorLabel.setBounds (817, 458, 111, 16);

    // The knob sits centred under the tone-protection column, with its text box below.
    const int columnCentreX = 679 + 265 / 2;
    outputLabel.setBounds (679, 480, 265, 22);
    // x = 811 - 39 = 772; the height is 78 + 24 = 102, which leaves room for the text box below
    // the knob.
    outputSlider.setBounds (columnCentreX - outputKnobSize / 2, 502, outputKnobSize, outputKnobSize + 24);
}

void VesperhazeAudioProcessorEditor::updateWidthReadout()
{
    // Example: a value of 0.5 gives 100 %, and 0.123 gives round(24.6) = 25 %.
    const int percent = juce::roundToInt (widthSlider.getValue() * 200.0);
    widthValueLabel.setText (juce::String (percent) + "%", juce::dontSendNotification);
    // The stage reads the slider's value when it paints, so a width change needs a repaint to
    // show.
    stage.repaint();
}

void VesperhazeAudioProcessorEditor::updateModeDisplay()
{
    const bool adaptive = modeBox.getSelectedId() == 2;
    subtitleLabel.setText (letterSpaced (adaptive ? "ADAPTIVE SIDE WIDENING" : "TRANSPARENT STEREO WIDENING"),
                           juce::dontSendNotification);
    // The stage also uses the mode when it decides whether its cached picture is still valid.
    stage.setAdaptiveMode (adaptive);
}
