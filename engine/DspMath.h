#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

// Limits v to 0..1.
inline float clamp01 (float v) noexcept
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

// Hermite step between two edges, single precision, evaluated as (3 - 2t)·t².
inline float smoothStep (float edge0, float edge1, float x) noexcept
{
    float t = (x - edge0) / (edge1 - edge0);
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return (3.0f - (t + t)) * (t * t);
}

// Coefficient of a one-pole follower with a time constant of ms milliseconds;
// the follower steps as y = (1 - c) * target + c * y.
inline float onePoleCoefficient (double sampleRate, float ms) noexcept
{
    const auto samples = static_cast<float> (static_cast<double> (ms) * sampleRate * 0.001);
    return std::exp (-1.0f / samples);
}

// Replaces every NaN and infinity in x[0..n) by 0; finite values keep their
// bits. Written as a select on the exponent bits so that it vectorises.
inline void zeroNonFinite (float* x, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        std::uint32_t bits;
        std::memcpy (&bits, x + i, sizeof (bits));
        bits = (bits & 0x7f800000u) == 0x7f800000u ? 0u : bits;
        std::memcpy (x + i, &bits, sizeof (bits));
    }
}
