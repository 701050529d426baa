#pragma once

#include <cmath>
#include <cstring>

// Short fractional delay swept by a very slow sine LFO: 0.32 ms * baseScale
// centre, +-0.08 ms * depth sweep, clamped to [1, 2044] samples. Studio (quality 1)
// runs the LFO at 0.071 Hz and reads with a Catmull-Rom cubic; anything else runs
// it at 0.053 Hz and reads linearly.
class ModulatedDelayLine
{
public:
    static constexpr int kBufferSize = 2048;
    static constexpr int kIndexMask = kBufferSize - 1;
    static constexpr double kMinDelaySamples = 1.0;
    static constexpr double kMaxDelaySamples = 2044.0;
    static constexpr double kOffsetPhase = 2.173;

    // A sample rate that is not finite or below 1 Hz falls back to 48 kHz.
    void prepare (double newSampleRate, bool offsetPhase) noexcept;

    // Clears the buffer and restores the initial LFO phase.
    void reset() noexcept;

    float process (float input, float depth, int quality, float baseScale) noexcept
    {
        return processWithSine (std::sin (advanceLfo (quality)), input, depth, quality, baseScale);
    }

    // process() in two steps, for a caller that runs several lines whose LFOs
    // move in step and computes the sine once for all of them: advanceLfo
    // moves the phase on by one sample and returns it; processWithSine then
    // takes std::sin of that phase. Together they are exactly process().
    double advanceLfo (int quality) noexcept
    {
        constexpr double twoPi = 6.283185307179586;

        lfoPhase = lfoPhase + (quality == 1 ? studioPhaseStep : livePhaseStep);

        if (lfoPhase >= twoPi)
            lfoPhase -= twoPi;

        return lfoPhase;
    }

    float processWithSine (double lfoSine, float input, float depth, int quality, float baseScale) noexcept
    {
        buffer[writeIndex] = input;

        const double delay = lfoSine * (static_cast<double> (depth) * 8e-5 * sampleRate)
                           + (sampleRate * 3.2e-4) * static_cast<double> (baseScale);

        // Written so that NaN lands on the shortest delay and infinities on the ends.
        const double d = ! (delay >= kMinDelaySamples) ? kMinDelaySamples
                                                       : (delay < kMaxDelaySamples ? delay : kMaxDelaySamples);

        // d <= 2044, so a single wrap brings the position into [0, 2048]; the
        // index mask folds the rounding case 2048 back to 0.
        double p = static_cast<double> (writeIndex) - d;

        if (p < 0.0)
            p += kBufferSize;

        const int i = static_cast<int> (p);
        const auto t = static_cast<float> (p - static_cast<double> (i));

        const float y0 = buffer[i & kIndexMask];
        const float y1 = buffer[(i + 1) & kIndexMask];
        float output;

        if (quality == 1)
        {
            const float ym1 = buffer[(i + kBufferSize - 1) & kIndexMask];
            const float y2 = buffer[(i + 2) & kIndexMask];
            const float c1 = (y1 - ym1) * 0.5f;
            const float c2 = ((ym1 - 2.5f * y0) + 2.0f * y1) - 0.5f * y2;
            const float c3 = (y2 - ym1) * 0.5f + (y0 - y1) * 1.5f;
            output = ((c2 + c3 * t) * t + c1) * t + y0;
        }
        else
        {
            output = (y1 - y0) * t + y0;
        }

        writeIndex = (writeIndex + 1) & kIndexMask;
        return output;
    }

    // Advances the LFOs of a bank of four lines by one sample and gives each
    // line's sine, for processWithSine. The widener prepares, resets and runs
    // lines 0 and 2 (and 1 and 3) together, so their phases agree and one
    // std::sin serves both; the phases are compared, so lines that ever
    // differed each get their own.
    static void nextBankSines (ModulatedDelayLine (&lines)[4], int quality, double (&sines)[4]) noexcept
    {
        double phases[4];

        for (int k = 0; k < 4; ++k)
            phases[k] = lines[k].advanceLfo (quality);

        sines[0] = std::sin (phases[0]);
        sines[1] = std::sin (phases[1]);
        // Only a bit-identical phase shares a sine.
        sines[2] = std::memcmp (&phases[2], &phases[0], sizeof (double)) == 0 ? sines[0] : std::sin (phases[2]);
        sines[3] = std::memcmp (&phases[3], &phases[1], sizeof (double)) == 0 ? sines[1] : std::sin (phases[3]);
    }

    double getSampleRate() const noexcept { return sampleRate; }
    double getLfoPhase() const noexcept { return lfoPhase; }
    int getWriteIndex() const noexcept { return writeIndex; }

private:
    float buffer[kBufferSize] = {};
    int writeIndex = 0;
    // The LFO's phase step per sample, (rate * 2 pi) / sampleRate, for each rate.
    static constexpr double phaseStep (double rateHz, double rate) noexcept
    {
        return (rateHz * 6.283185307179586) / rate;
    }

    double sampleRate = 48000.0;
    double studioPhaseStep = phaseStep (0.071, 48000.0);
    double livePhaseStep = phaseStep (0.053, 48000.0);
    double lfoPhase = 0.0;
    double initialPhase = 0.0;
};
