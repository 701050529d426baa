#pragma once

#include "editor/BodyGeometry.h"
#include "editor/Particle.h"
#include "editor/WingGeometry.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <functional>
#include <optional>
#include <vector>

class VesperhazeAudioProcessor;

// The animated emblem in the middle of the editor: two wings whose spread,
// tilt and brightness follow the width slider, the body with its head, and
// sparks along the wing edges while tone protection reduces something.
// Clicking or dragging across it sets the width through the slider; a double
// click returns it to the middle. Each press, from mouse down to mouse up, is
// one drag of the slider, so its attachment brackets the changes in one host
// gesture.
//
// It repaints only when its picture changes: while sparks live (and once when
// the last one goes), and when the width, the mode or the size moves. Given a
// backdrop, the picture of what lies under it, the stage is opaque and keeps
// the backdrop with the emblem in one cached image at the display's pixel
// scale, so a frame is a copy of that image with the sparks drawn over it.
// Message thread only.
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

    // paintBackdrop draws what lies under the stage, in the stage's coordinates,
    // and must cover all of it with opaque paint. With one the stage is opaque
    // and paints from its cache; with none it is a transparent layer over its parent.
    void setBackdrop (std::function<void (juce::Graphics&)> paintBackdrop);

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

    // What the picture without the sparks depends on.
    struct Look
    {
        int width = 0;
        int height = 0;
        float value = 0.0f;   // the width slider's value as paint reads it
        bool adaptive = false;

        bool operator== (const Look& other) const noexcept;
        bool operator!= (const Look& other) const noexcept { return ! operator== (other); }
    };

    float widthValue() const;
    PaintGeometry computePaintGeometry() const;
    Look currentLook() const;
    void paintEmblem (juce::Graphics& g, const PaintGeometry& geometry) const;
    void paintBackdrop (juce::Graphics& g) const;
    void refreshFrameCache (const Look& look, const PaintGeometry& geometry, int pixelScale);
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

    std::function<void (juce::Graphics&)> backdrop;
    juce::Image frameCache;            // backdrop and emblem at cachedPixelScale pixels per unit
    Look cachedLook;
    int cachedPixelScale = 0;          // 0: nothing cached
    Look paintedLook;                  // what the last paint showed
    bool sparksShown = false;          // the last tick left sparks to show

    friend struct FerlStageTestAccess;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FerlStage)
};
