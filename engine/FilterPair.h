#pragma once

#include <juce_dsp/juce_dsp.h>

// Fourth-order Linkwitz-Riley low-pass or high-pass: two identical second-order
// Butterworth sections in cascade (-6 dB at the cutoff). The design frequency is
// kept within [20 Hz, 0.45 * sample rate]. No latency.
class FilterPair
{
public:
    // Redesign at a new cutoff; the section states carry over.
    void setLowPass (float cutoffHz);
    void setHighPass (float cutoffHz);

    // Store the sample rate, clear both sections, then design.
    void prepareLowPass (double newSampleRate, float cutoffHz);
    void prepareHighPass (double newSampleRate, float cutoffHz);

    float process (float x) noexcept
    {
        return second.processSample (first.processSample (x));
    }

    // Clears the section states; the design stays.
    void reset();

    double getSampleRate() const noexcept { return sampleRate; }
    const juce::dsp::IIR::Filter<float>& getFirst() const noexcept { return first; }
    const juce::dsp::IIR::Filter<float>& getSecond() const noexcept { return second; }

private:
    void design (bool highPass, float cutoffHz);

    double sampleRate = 48000.0;
    juce::dsp::IIR::Filter<float> first;
    juce::dsp::IIR::Filter<float> second;
};
