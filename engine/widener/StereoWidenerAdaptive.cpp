#include "engine/widener/StereoWidener.h"

// "Adaptive Side V2" path: the weights of the mid-band and high-band pairs
// follow a width-dependent coupling; the body side is high-passed at the
// low-mono frequency, the presence side is ducked on its own transients and
// low-passed, and the side is held back by a side-to-mid ratio limiter as well
// as by the correlation guard.
void StereoWidener::processAdaptiveSide (juce::AudioBuffer<float>& buffer)
{
    const int numSamples = buffer.getNumSamples();
    float* const left  = buffer.getWritePointer (0);
    float* const right = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr;
    const int quality  = appliedQuality;

    // Terms that depend on the width alone, recomputed only when it moves.
    float curveWidth   = 0.0f;
    float coupling     = 0.18f;
    float motionWeight = (coupling * 0.65f + 0.35f);
    float bodyWeight   = (coupling * 0.85f + 0.3f);
    float presenceWeight = ((coupling * 0.95f) * coupling + 0.25f);
    float amount       = ((3.0f - (curveWidth + curveWidth)) * (curveWidth * curveWidth)) * 1.9f + 0.9f;

    for (int i = 0; i < numSamples; ++i)
    {
        const float L = left[i];
        const float R = right != nullptr ? right[i] : L;
        const float M = (L + R) * 0.5f;
        const float A = (L - R) * 0.5f;

        float low0, mid0, high0, low1, mid1, high1;
        adaptiveSplitters[0].split (M, low0, mid0, high0);
        adaptiveSplitters[1].split (M, low1, mid1, high1);

        const float t  = midTransient.process (M);
        const float tp = transientProtectSmoother.getNextValue();
        const float T  = 1.0f - (tp * 0.72f) * t;

        const float w  = widthSmoother.getNextValue();
        const float dp = depthSmoother.getNextValue();

        if (! juce::exactlyEqual (w, curveWidth))
        {
            curveWidth = w;
            const float c = w * 0.82f + 0.18f;
            coupling       = c < 0.0f ? 0.0f : (c < 1.0f ? c : 1.0f);
            motionWeight   = coupling * 0.65f + 0.35f;
            bodyWeight     = coupling * 0.85f + 0.3f;
            presenceWeight = (coupling * 0.95f) * coupling + 0.25f;
            amount         = ((3.0f - (w + w)) * (w * w)) * 1.9f + 0.9f;
        }

        const float G = motionWeight * motionSmoother.getNextValue();
        const float bodyMotion = G * 0.2f;

        // The four chains side by side: mid-band pair, then high-band pair.
        float chains[4] = { mid0, mid1, high0, high1 };
        adaptiveAllpass.process (chains);

        double lfoSines[4];
        ModulatedDelayLine::nextBankSines (adaptiveDelays, quality, lfoSines);

        // Body side: decorrelated mid-band pair, high-passed at the low-mono frequency.
        const float y0 = adaptiveDelays[0].processWithSine (lfoSines[0], chains[0], bodyMotion, quality, 0.08f);
        const float y1 = adaptiveDelays[1].processWithSine (lfoSines[1], chains[1], bodyMotion, quality, 0.08f);
        const float Sm = sideHighPass.process ((y0 - y1) * 0.5f);

        // Presence side: decorrelated high-band pair, ducked and low-passed.
        const float y2 = adaptiveDelays[2].processWithSine (lfoSines[2], chains[2], G, quality, 1.0f);
        const float y3 = adaptiveDelays[3].processWithSine (lfoSines[3], chains[3], G * 0.72f, quality, 1.0f);
        const float H  = (y2 - y3) * 0.5f;
        const float f  = sideEnvelope.process (H);
        const float Sh = sideLowPass.process (f * H);

        const float body     = (bodyWeight * bodyWidthSmoother.getNextValue()) * Sm;
        const float presence = (presenceWeight * presenceWidthSmoother.getNextValue()) * Sh;

        const float S  = (amount * ((dp * w) * T)) * (presence + body);
        const float ms = monoSafetySmoother.getNextValue();

        const float k        = sideLimiter.process (M, S + A, ms);
        const float limited  = k * S + A;
        const float corr     = correlationMeter.process (limited + M, M - limited);
        const float g        = correlationGuard.process (corr, ms);
        const float D        = S * (g * k) + A;

        const float gain = outputGainSmoother.getNextValue();
        left[i] = (D + M) * gain;

        if (right != nullptr)
            right[i] = (M - D) * gain;
    }
}
