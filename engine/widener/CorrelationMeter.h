#pragma once

#include <cmath>

// Smoothed normalised correlation of two signals, about -1..1 (not clamped);
// 0 while both are silent.
class CorrelationMeter
{
public:
    void prepare (double sampleRate, float ms) noexcept;
    void reset() noexcept;

    float process (float a, float b) noexcept
    {
        const float e = coeff;
        cross = e * cross + ((1.0f - e) * a) * b;
        energyA = e * energyA + ((1.0f - e) * a) * a;
        energyB = ((1.0f - e) * b) * b + e * energyB;
        return cross / (std::sqrt (energyB * energyA) + 1e-12f);
    }

private:
    float cross = 0.0f;
    float energyA = 0.0f;
    float energyB = 0.0f;
    float coeff = 0.0f;
};
