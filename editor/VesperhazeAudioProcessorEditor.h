#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "editor/FerlStage.h"
#include "editor/VesperhazeLookAndFeel.h"

class VesperhazeAudioProcessor;

// The plug-in's window: a fixed 960 x 696 layout of captions, the animated
// emblem and eight controls attached to parameters, drawn by the product's
// look-and-feel over the background artwork. It shows its controls' tooltips
// itself, in a tooltip window of its own, so they appear in any host.
//
// On screen the emblem's stage paints the background under it itself, from
// its cache, so an animation frame costs a copy and the sparks rather than
// the background's rescaling and every stroke. Off screen (an editor rendered
// into an image) the editor paints its background in one pass under a
// transparent stage, which keeps such renders exactly as they have been.
class VesperhazeAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    using FerlStage = ::FerlStage;

    explicit VesperhazeAudioProcessorEditor (VesperhazeAudioProcessor&);
    ~VesperhazeAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void parentHierarchyChanged() override;

private:
    using ButtonAttachment   = juce::AudioProcessorValueTreeState::ButtonAttachment;
    using SliderAttachment   = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ComboBoxAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;

    void updateWidthReadout();
    void updateModeDisplay();

    // Declaration order is construction order; each attachment follows the
    // control it drives, so it is destroyed first.
    VesperhazeLookAndFeel customLookAndFeel;
    juce::Image backgroundImage;
    juce::Image logoImage;
    juce::Rectangle<int> logoArea;

    juce::Label brandLabel;
    juce::Label versionLabel;
    juce::Label titleLabel;
    juce::Label subtitleLabel;

    juce::TextButton bypassButton { "BYPASS" };
    std::unique_ptr<ButtonAttachment> bypassAttachment;

    FerlStage stage;

    juce::Label widthLabel;
    juce::Label widthValueLabel;
    juce::Slider widthSlider;
    juce::Label widthScaleLowLabel;
    juce::Label widthScaleMidLabel;
    juce::Label widthScaleHighLabel;
    std::unique_ptr<SliderAttachment> widthAttachment;

    juce::Label modeLabel;
    juce::ComboBox modeBox;
    std::unique_ptr<ComboBoxAttachment> modeAttachment;

    juce::Label toneProtectionLabel;
    juce::Label resonanceNameLabel;
    juce::Label harshnessNameLabel;
    juce::Label resonanceFloorLabel;
    juce::Label harshnessFloorLabel;
    juce::Slider resonanceSlider;
    juce::Slider harshnessSlider;
    std::unique_ptr<SliderAttachment> resonanceAttachment;
    std::unique_ptr<SliderAttachment> harshnessAttachment;

    juce::TextButton deltaButton { "DELTA" };
    std::unique_ptr<ButtonAttachment> deltaAttachment;

    juce::ComboBox qualityBox;
    std::unique_ptr<ComboBoxAttachment> qualityAttachment;

    juce::Label outputLabel;
    juce::Slider outputSlider;
    std::unique_ptr<SliderAttachment> outputAttachment;

    juce::TooltipWindow tooltipWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VesperhazeAudioProcessorEditor)
};
