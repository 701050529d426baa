#pragma once


// Side gain in [0.05, 1] that falls (12 ms) when the correlation drops below a
// threshold set by mono safety (-0.65 at 0, 0.10 at 1) and recovers with 180 ms.
class CorrelationGuard
{
public:
    void prepare (double sampleRate) noexcept;
    void reset() noexcept;

    float process (float correlation, float monoSafety) noexcept
    {
        const float threshold = 0.75f * monoSafety - 0.65f;
        float target = 1.0f;

        if (correlation < threshold)
        {
            target = 1.0f - (threshold - correlation) * 1.6f;
            target = target < 0.05f ? 0.05f : (target < 1.0f ? target : 1.0f);
        }

        const float c = gain > target ? attackCoeff : releaseCoeff;
        gain = (1.0f - c) * target + c * gain;
        return gain;
    }

private:
    float gain = 1.0f;
    float attackCoeff = 0.0f;
    float releaseCoeff = 0.0f;
};
