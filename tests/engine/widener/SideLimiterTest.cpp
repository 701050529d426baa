#include "engine/widener/SideLimiter.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (SideLimiter, SettlesWhereTheSideToMidRatioMeetsTheLimit)
{
    struct Case { float mid; float side; float monoSafety; float gain; };
    const Case cases[] = {
        { 1.0f, 2.0f, 0.0f, 0.525f },  // limit 1.05 / ratio 2
        { 1.0f, 2.0f, 1.0f, 0.36f },   // limit 0.72 / ratio 2
        { 1.0f, 2.0f, 0.5f, 0.4425f },
        { 1.0f, 0.0f, 0.5f, 1.0f },
        { 1.0f, 1.0f, 0.0f, 1.0f },    // ratio 1 is within 1.05
        { 0.01f, 1.0f, 0.0f, 0.05f },  // limit / 100 is below the floor
        { 0.0f, 0.5f, 0.0f, 0.05f },   // silent mid
        { 0.0f, 0.0f, 1.0f, 1.0f },    // silence
    };

    for (const auto& c : cases)
    {
        SideLimiter limiter;
        limiter.prepare (48000.0);
        float gain = 0.0f;
        for (int n = 0; n < 2 * 48000; ++n)
            gain = limiter.process ((n & 1) != 0 ? c.mid : -c.mid, c.side, c.monoSafety);
        EXPECT_NEAR (gain, c.gain, 1e-4f) << "mid " << c.mid << ", side " << c.side << ", monoSafety " << c.monoSafety;
    }
}

// With equal-weight smoothing a steady ratio is exact from the first sample, so
// the gain moves by the attack (8 ms) when falling and the release (180 ms) when rising.
TEST (SideLimiter, FallsWithEightAndRisesWithOneEightyMilliseconds)
{
    SideLimiter limiter;
    limiter.prepare (48000.0);

    const float first = limiter.process (1.0f, 2.0f, 0.0f);
    EXPECT_NEAR (first, 0.525f + 0.475f * 0.997399f, 1e-6f);

    float gain = first;
    for (int n = 1; n < 384; ++n) // 8 ms
        gain = limiter.process (1.0f, 2.0f, 0.0f);
    EXPECT_NEAR (gain - 0.525f, 0.475 * std::exp (-1.0), 1e-3);

    for (int n = 0; n < 48000; ++n)
        gain = limiter.process (1.0f, 2.0f, 0.0f);

    // A loud mid drops the ratio far below the limit: the target is 1.
    for (int n = 0; n < 8640; ++n) // 180 ms
        gain = limiter.process (1000.0f, 2.0f, 0.0f);
    EXPECT_NEAR (1.0f - gain, 0.475 * std::exp (-1.0), 1e-3);
}

TEST (SideLimiter, UnpreparedLimiterJumpsToTheTarget)
{
    SideLimiter limiter;
    EXPECT_NEAR (limiter.process (1.0f, 2.0f, 0.0f), 0.525f, 1e-6f);
    EXPECT_NEAR (limiter.process (-1.0f, 4.0f, 1.0f), 0.18f, 1e-6f);
    EXPECT_EQ (limiter.process (1.0f, 0.5f, 1.0f), 1.0f);
}

TEST (SideLimiter, ResetAndPrepareRestoreUnityGainAndClearEnergies)
{
    SideLimiter limiter;
    limiter.prepare (48000.0);
    for (int n = 0; n < 5000; ++n)
        limiter.process (0.1f, 3.0f, 1.0f);

    limiter.reset();
    // Cleared energies: a silent sample leaves the target at 1, and the gain is back at 1.
    EXPECT_EQ (limiter.process (0.0f, 0.0f, 1.0f), 1.0f);

    for (int n = 0; n < 5000; ++n)
        limiter.process (0.1f, 3.0f, 1.0f);
    limiter.prepare (48000.0);
    EXPECT_EQ (limiter.process (0.0f, 0.0f, 1.0f), 1.0f);
}
