#pragma once

#include <cmath>

// Side gain in [0.05, 1] that holds the smoothed side-to-mid level ratio below a
// limit set by mono safety (1.05 at 0, 0.72 at 1). Falls with 8 ms, recovers
// with 180 ms.
class SideLimiter
{
public:
    void prepare (double sampleRate) noexcept;
    void reset() noexcept;

    float process (float mid, float side, float monoSafety) noexcept
    {
        const float e = energyCoeff;
        sideEnergy = ((1.0f - e) * side) * side + e * sideEnergy;
        midEnergy = ((1.0f - e) * mid) * mid + e * midEnergy;

        const float ratio = std::sqrt (sideEnergy / (midEnergy + 1e-12f));
        const float limit = 1.05f + monoSafety * (0.72f - 1.05f);
        float target = 1.0f;

        if (ratio > limit)
        {
            target = limit / ratio;
            target = target < 0.05f ? 0.05f : (target < 1.0f ? target : 1.0f);
        }

        const float c = gain > target ? attackCoeff : releaseCoeff;
        gain = (1.0f - c) * target + c * gain;
        return gain;
    }

private:
    float midEnergy = 0.0f;
    float sideEnergy = 0.0f;
    float gain = 1.0f;
    float energyCoeff = 0.0f;
    float attackCoeff = 0.0f;
    float releaseCoeff = 0.0f;
};
