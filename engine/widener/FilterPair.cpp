#include "engine/widener/FilterPair.h"

#include <algorithm>

namespace
{
    constexpr float kMinCutoffHz = 20.0f;
    constexpr double kMaxCutoffRatio = 0.45;
    constexpr double kSqrtTwo = 1.4142135623730951;

    // Gives the section the new design. Once a section owns a second-order
    // coefficient object of its own, the values are assigned into it, so
    // redesigning while audio runs allocates nothing; the stored values are those
    // a newly made object would hold. A section still
    // carrying JUCE's default first-order design would resize and clear its state
    // lazily on its next sample; doing it here keeps that out of the audio path.
    void assignSection (juce::dsp::IIR::Filter<float>& section,
                        float b0, float b1, float a1, float a2)
    {
        auto& current = section.coefficients;

        if (current != nullptr && current->getFilterOrder() == 2 && current->getReferenceCount() == 1)
        {
            // Reuses the object's storage: JUCE keeps room for eight values.
            *current = std::array<float, 6> { b0, b1, b0, 1.0f, a1, a2 };
            return;
        }

        const bool orderChanges = current == nullptr || current->getFilterOrder() != 2;

        current = new juce::dsp::IIR::Coefficients<float> (b0, b1, b0, 1.0f, a1, a2);

        if (orderChanges)
            section.reset();
    }
}

void FilterPair::design (bool highPass, float cutoffHz)
{
    // Written so that a NaN cutoff also lands inside the allowed range.
    const auto maxCutoff = static_cast<float> (kMaxCutoffRatio * sampleRate);
    const float fc = cutoffHz < kMinCutoffHz ? kMinCutoffHz
                                             : (cutoffHz < maxCutoff ? cutoffHz : maxCutoff);

    const double w0 = (static_cast<double> (fc) * juce::MathConstants<double>::twoPi) / sampleRate;
    const double cs = std::cos (w0);
    const double sn = std::sin (w0);
    const double alpha = sn / kSqrtTwo;
    const double a0 = 1.0 + alpha;

    double b0, b1;

    if (highPass)
    {
        b0 = ((1.0 + cs) * 0.5) / a0;
        b1 = -(1.0 + cs) / a0;
    }
    else
    {
        b0 = ((1.0 - cs) * 0.5) / a0;
        b1 = (1.0 - cs) / a0;
    }

    const double a1 = (-2.0 * cs) / a0;
    const double a2 = (1.0 - alpha) / a0;

    const auto fb0 = static_cast<float> (b0);
    const auto fb1 = static_cast<float> (b1);
    const auto fa1 = static_cast<float> (a1);
    const auto fa2 = static_cast<float> (a2);

    assignSection (first, fb0, fb1, fa1, fa2);
    assignSection (second, fb0, fb1, fa1, fa2);

    // process() runs on a copy of the values as the sections hold them.
    const float* raw = first.coefficients->getRawCoefficients();
    std::copy (raw, raw + 5, coeffs);
    designed = true;
}

void FilterPair::setLowPass (float cutoffHz)
{
    design (false, cutoffHz);
}

void FilterPair::setHighPass (float cutoffHz)
{
    design (true, cutoffHz);
}

void FilterPair::prepareLowPass (double newSampleRate, float cutoffHz)
{
    sampleRate = newSampleRate;
    reset();
    setLowPass (cutoffHz);
}

void FilterPair::prepareHighPass (double newSampleRate, float cutoffHz)
{
    sampleRate = newSampleRate;
    reset();
    setHighPass (cutoffHz);
}

void FilterPair::reset()
{
    first.reset();
    second.reset();
    firstState[0] = firstState[1] = 0.0f;
    secondState[0] = secondState[1] = 0.0f;
}
