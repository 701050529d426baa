#pragma once

#include "editor/BodyGeometry.h"
#include "editor/Particle.h"
#include "editor/WingGeometry.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <optional>
#include <vector>

class VesperhazeAudioProcessor;

// The animated emblem in the middle of the editor: two wings whose spread,
// tilt and brightness follow the width slider, the body with its head, and
// sparks along the wing edges while tone protection reduces something.
// Clicking or dragging across it sets the width through the slider; a double
// click returns it to the middle. Each press, from mouse down to mouse up, is
// one drag of the slider, so its attachment brackets the changes in one host
// gesture. Message thread only.
class FerlStage : public juce::Component,
                  public juce::Timer
{
public:
    FerlStage();
    ~FerlStage() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    void timerCallback() override;

    // The slider must outlive a press in progress: a new slider, or null, ends
    // it on the old one first (the editor clears it before its controls go).
    void setWidthSlider (juce::Slider* slider);
    void setProcessor (VesperhazeAudioProcessor* newProcessor);
    void setAdaptiveMode (bool isAdaptive);

    // Where the animation reads the two suppressor channels' largest
    // reductions in dB (relaxed loads); a null meter reads as 0 dB.
    // setProcessor replaces them with the processor's own meters.
    void setReductionMeters (const std::atomic<float>* channel0, const std::atomic<float>* channel1);

private:
    // What one paint derives from the component's size and the width value.
    struct PaintGeometry
    {
        float scale = 0.0f;               // design units to pixels
        juce::Point<float> offset;        // where the design space's origin lands
        juce::AffineTransform fit;        // design space into the component, centred
        float angle = 0.0f;               // left wing's turn in degrees; the right wing turns the other way
        float xScale = 1.0f;              // horizontal squeeze of both wings about their pivots
        float alpha = 1.0f;               // wing brightness
        juce::AffineTransform leftWingTransform;
        juce::AffineTransform rightWingTransform;
    };

    PaintGeometry computePaintGeometry() const;
    void drawWing (juce::Graphics& g, const WingGeometry& wing, const juce::AffineTransform& transform, float alpha) const;
    void drawParticles (juce::Graphics& g, const PaintGeometry& geometry) const;
    void spawnParticle (bool harshness);
    float valueFromX (const juce::MouseEvent& event) const;
    void dragWidthTo (const juce::MouseEvent& event);
    float largestReductionDb() const;

    juce::Slider* widthSlider = nullptr;
    std::optional<juce::Slider::ScopedDragNotification> sliderDrag;   // open from mouse down to mouse up
    VesperhazeAudioProcessor* processor = nullptr;
    std::array<const std::atomic<float>*, 2> reductionMeters { nullptr, nullptr };
    WingGeometry leftWing;
    WingGeometry rightWing;
    BodyGeometry body;
    bool adaptiveMode = false;
    std::vector<Particle> particles;
    juce::Random random;
    float activity = 0.0f;

    friend struct FerlStageTestAccess;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FerlStage)
};
