#pragma once

#include "engine/widener/AllpassChain.h"
#include "engine/widener/BandSplitter.h"
#include "engine/widener/CorrelationGuard.h"
#include "engine/widener/CorrelationMeter.h"
#include "engine/widener/FilterPair.h"
#include "engine/widener/ModulatedDelayLine.h"
#include "engine/Settings.h"
#include "engine/widener/SideEnvelope.h"
#include "engine/widener/SideLimiter.h"
#include "engine/widener/TransientDetector.h"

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

    // A path's four all-pass chains run side by side, one lane each: chains 0
    // and 2 with the first coefficient set, 1 and 3 with the second. Every
    // stage does for each lane exactly what AllpassChain::process does, so
    // the four lanes can share vector instructions with the same results.
    struct AllpassLanes
    {
        static constexpr int kMaxStages = AllpassChain::kMaxStages;

        // Stage count and coefficients as AllpassChain::configure sets them;
        // the states stay as they are.
        void configure (int quality) noexcept
        {
            for (int k = 0; k < 4; ++k)
            {
                AllpassChain chain;
                chain.configure (quality, (k & 1) != 0);
                numStages = chain.getNumStages();

                for (int stage = 0; stage < kMaxStages; ++stage)
                    coefficients[stage][k] = chain.getCoefficient (stage);
            }
        }

        void reset() noexcept
        {
            for (auto& stage : state)
                for (auto& s : stage)
                    s = 0.0f;
        }

        // Runs lane k on x[k] and leaves its output there.
        void process (float (&x)[4]) noexcept
        {
            for (int stage = 0; stage < numStages; ++stage)
            {
                for (int k = 0; k < 4; ++k)
                {
                    const float a = coefficients[stage][k];
                    const float y = a * x[k] + state[stage][k];
                    state[stage][k] = x[k] - y * a;
                    x[k] = y;
                }
            }
        }

        alignas (16) float coefficients[kMaxStages][4] = {};
        alignas (16) float state[kMaxStages][4] = {};
        int numStages = 3;
    };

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
    AllpassLanes legacyAllpass;
    ModulatedDelayLine legacyDelays[4];

    // Shared detectors and meters
    TransientDetector midTransient;
    TransientDetector highTransient;
    CorrelationMeter correlationMeter;
    CorrelationGuard correlationGuard;

    // Adaptive Side V2 path
    BandSplitter adaptiveSplitters[2];
    AllpassLanes adaptiveAllpass;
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
