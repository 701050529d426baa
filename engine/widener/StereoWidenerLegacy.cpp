#include "engine/widener/StereoWidener.h"

#include <cmath>

// "Legacy" path: the synthetic side is a decorrelated mid-band pair weighted by
// body width plus a decorrelated high-band pair weighted by presence width and
// boosted on high-band transients; the mid gets an air lift that grows with
// width.
void StereoWidener::processLegacy (juce::AudioBuffer<float>& buffer)
{
    const int numSamples = buffer.getNumSamples();
    float* const left  = buffer.getWritePointer (0);
    float* const right = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr;
    const int quality  = appliedQuality;

    // The air gain depends on the width alone; recompute it only when the
    // width moves (every sample while it ramps, once otherwise).
    float airWidth = 0.0f;
    float airGain  = juce::Decibels::decibelsToGain ((airWidth * 1.35f) * airWidth);

    for (int i = 0; i < numSamples; ++i)
    {
        const float L = left[i];
        const float R = right != nullptr ? right[i] : L;
        const float M = (L + R) * 0.5f;
        const float A = (L - R) * 0.5f;

        float low0, mid0, high0, low1, mid1, high1;
        legacySplitters[0].split (M, low0, mid0, high0);
        legacySplitters[1].split (M, low1, mid1, high1);

        const float air = airHighPass.process (M);

        const float motion     = motionSmoother.getNextValue();
        const float bodyMotion = motion * 0.2f;

        // The four chains side by side: mid-band pair, then high-band pair.
        float chains[4] = { mid0, mid1, high0, high1 };
        legacyAllpass.process (chains);

        double lfoSines[4];
        ModulatedDelayLine::nextBankSines (legacyDelays, quality, lfoSines);

        // Decorrelated mid-band pair: a short delay, a fifth of the motion.
        const float y0 = legacyDelays[0].processWithSine (lfoSines[0], chains[0], bodyMotion, quality, 0.08f);
        const float y1 = legacyDelays[1].processWithSine (lfoSines[1], chains[1], bodyMotion, quality, 0.08f);
        const float U  = (y0 - y1) * 0.5f;

        // Decorrelated high-band pair: the full base delay and motion.
        const float y2 = legacyDelays[2].processWithSine (lfoSines[2], chains[2], motion, quality, 1.0f);
        const float y3 = legacyDelays[3].processWithSine (lfoSines[3], chains[3], motion, quality, 1.0f);
        const float V  = (y2 - y3) * 0.5f;

        const float t  = midTransient.process (M);
        const float tp = transientProtectSmoother.getNextValue();
        const float w  = widthSmoother.getNextValue();
        const float dp = depthSmoother.getNextValue();
        const float d  = (1.0f - tp * t) * (dp * w);

        // Presence follower on the high-band transients: fast rise, slow fall.
        const float ht = highTransient.process ((high1 + high0) * 0.5f);
        const float e  = std::sqrt (ht);
        const float k  = e > presenceEnvelope ? presenceAttackCoeff : presenceReleaseCoeff;
        presenceEnvelope = (1.0f - k) * e + presenceEnvelope * k;
        const float P  = juce::Decibels::decibelsToGain (((w * 4.0f) * w) * presenceEnvelope);

        const float bw = bodyWidthSmoother.getNextValue();
        const float pw = presenceWidthSmoother.getNextValue();
        const float S  = ((((0.9f - d * 0.2f) * bw) * U) + ((((d * 0.18f + 1.05f) * pw) * P) * V)) * d;

        const float ms = monoSafetySmoother.getNextValue();

        if (! juce::exactlyEqual (w, airWidth))
        {
            airWidth = w;
            airGain  = juce::Decibels::decibelsToGain ((w * 1.35f) * w);
        }

        const float Mo = (airGain - 1.0f) * air + M;

        const float side = S + A;
        const float corr = correlationMeter.process (Mo + side, Mo - side);
        const float g    = correlationGuard.process (corr, ms);
        const float D    = g * S + A;

        const float gain = outputGainSmoother.getNextValue();
        left[i] = (D + Mo) * gain;

        if (right != nullptr)
            right[i] = (Mo - D) * gain;
    }
}
