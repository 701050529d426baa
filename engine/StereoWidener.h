#pragma once

#include "engine/AllpassChain.h"
#include "engine/BandSplitter.h"
#include "engine/CorrelationGuard.h"
#include "engine/CorrelationMeter.h"
#include "engine/FilterPair.h"
#include "engine/ModulatedDelayLine.h"
#include "engine/Settings.h"
#include "engine/SideEnvelope.h"
#include "engine/SideLimiter.h"
#include "engine/TransientDetector.h"

#include <juce_audio_basics/juce_audio_basics.h>

// Time-domain stereo widener on mid and side: adds a synthetic side built from
// decorrelated, slowly modulated copies of the mid and high bands of the mid
// signal, scaled by width, depth, transients and mono safety. Two paths
// ("Legacy" and "Adaptive Side V2") share one frame. Processes in place, no
// latency; a width of 0 leaves the audio untouched.
class StereoWidener
{
public:
    void prepare (double newSampleRate);
    void process (juce::AudioBuffer<float>& buffer);

private:
    double sampleRate = 48000.0;

public:
    // Written by the caller before every process call; nothing else is read
    // from outside.
    WidenerSettings settings;

private:
    void setQuality (int quality);
    void reset();
    void resetMode (int mode);
    void processLegacy (juce::AudioBuffer<float>& buffer);
    void processAdaptiveSide (juce::AudioBuffer<float>& buffer);

    int appliedQuality = 0; // 1 = Studio, anything else Live
    int appliedMode    = 0; // 0 = Legacy, anything else Adaptive Side V2

    // Legacy path
    BandSplitter legacySplitters[2];
    FilterPair airHighPass;
    AllpassChain legacyAllpass[4];
    ModulatedDelayLine legacyDelays[4];

    // Shared detectors and meters
    TransientDetector midTransient;
    TransientDetector highTransient;
    CorrelationMeter correlationMeter;
    CorrelationGuard correlationGuard;

    // Adaptive Side V2 path
    BandSplitter adaptiveSplitters[2];
    AllpassChain adaptiveAllpass[4];
    ModulatedDelayLine adaptiveDelays[4];
    FilterPair sideHighPass;
    FilterPair sideLowPass;
    SideEnvelope sideEnvelope;
    SideLimiter sideLimiter;

    // Parameter smoothing (linear ramps of 25 ms)
    juce::SmoothedValue<float> widthSmoother;
    juce::SmoothedValue<float> depthSmoother;
    juce::SmoothedValue<float> lowMonoSmoother;
    juce::SmoothedValue<float> bodyWidthSmoother;
    juce::SmoothedValue<float> presenceWidthSmoother;
    juce::SmoothedValue<float> transientProtectSmoother;
    juce::SmoothedValue<float> motionSmoother;
    juce::SmoothedValue<float> monoSafetySmoother;
    juce::SmoothedValue<float> outputGainSmoother;

    // Legacy presence follower
    float presenceEnvelope     = 0.0f;
    float presenceAttackCoeff  = 0.0f;
    float presenceReleaseCoeff = 0.0f;

    // Low crossover the splitters and the side high-pass were last designed at.
    // Designing the same cutoff again changes nothing, so a block whose ramped
    // low-mono value equals it skips the redesign and its allocations.
    float designedLowCrossoverHz = 300.0f;
};
