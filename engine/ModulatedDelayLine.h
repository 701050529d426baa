#pragma once

#include <cmath>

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
        constexpr double twoPi = 6.283185307179586;
        constexpr double studioRateHz = 0.071;
        constexpr double liveRateHz = 0.053;

        buffer[writeIndex] = input;

        const bool studio = quality == 1;
        const double rateHz = studio ? studioRateHz : liveRateHz;
        lfoPhase = lfoPhase + (rateHz * twoPi) / sampleRate;

        if (lfoPhase >= twoPi)
            lfoPhase -= twoPi;

        const double delay = std::sin (lfoPhase) * (static_cast<double> (depth) * 8e-5 * sampleRate)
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

        if (studio)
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

    double getSampleRate() const noexcept { return sampleRate; }
    double getLfoPhase() const noexcept { return lfoPhase; }
    int getWriteIndex() const noexcept { return writeIndex; }

private:
    float buffer[kBufferSize] = {};
    int writeIndex = 0;
    double sampleRate = 48000.0;
    double lfoPhase = 0.0;
    double initialPhase = 0.0;
};
