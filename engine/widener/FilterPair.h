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

    // Once designed, both sections run here with the arithmetic of
    // juce::dsp::IIR::Filter<float>::processSample for a second-order design
    // (transposed direct form II, same operations in the same order), inline
    // and on states held in this object. Before any design the sections still
    // carry JUCE's default first-order design and run through JUCE.
    float process (float x) noexcept
    {
        if (! designed)
            return second.processSample (first.processSample (x));

        const float y = coeffs[0] * x + firstState[0];
        firstState[0] = (coeffs[1] * x) - (coeffs[3] * y) + firstState[1];
        firstState[1] = (coeffs[2] * x) - (coeffs[4] * y);

        const float z = coeffs[0] * y + secondState[0];
        secondState[0] = (coeffs[1] * y) - (coeffs[3] * z) + secondState[1];
        secondState[1] = (coeffs[2] * y) - (coeffs[4] * z);
        return z;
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

    // The sections' normalised coefficients b0, b1, b2, a1, a2 (both sections
    // carry the same design) and their states, used once designed is set.
    bool designed = false;
    float coeffs[5] = {};
    float firstState[2] = {};
    float secondState[2] = {};
};
