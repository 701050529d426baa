#include "engine/widener/CorrelationGuard.h"

#include <gtest/gtest.h>

#include <cmath>

// An unprepared guard has zero coefficients, so its gain jumps to the target.
TEST (CorrelationGuard, TargetFallsBelowTheMonoSafetyThreshold)
{
    struct Case { float monoSafety; float correlation; float target; };
    const Case cases[] = {
        { 0.0f, -0.9f, 0.6f },      // threshold -0.65
        { 0.0f, -0.65f, 1.0f },     // at the threshold
        { 0.0f, 0.5f, 1.0f },
        { 0.0f, -1.24375f, 0.05f }, // 0.59375 below: the floor
        { 0.0f, -3.0f, 0.05f },
        { 1.0f, -0.5f, 0.05f },     // threshold 0.10
        { 1.0f, 0.0f, 0.84f },
        { 1.0f, 0.2f, 1.0f },
        { 0.5f, -0.4f, 0.8f },      // threshold -0.275
    };

    for (const auto& c : cases)
    {
        CorrelationGuard guard;
        EXPECT_NEAR (guard.process (c.correlation, c.monoSafety), c.target, 1e-5f)
            << "monoSafety " << c.monoSafety << ", correlation " << c.correlation;
    }
}

// A falling gain closes 1 - 1/e of its gap in 12 ms, a rising one in 180 ms.
TEST (CorrelationGuard, FallsWithTwelveAndRisesWithOneEightyMilliseconds)
{
    CorrelationGuard guard;
    guard.prepare (48000.0);

    float gain = 1.0f;
    for (int n = 0; n < 576; ++n) // 12 ms
        gain = guard.process (-0.9f, 0.0f);
    EXPECT_NEAR (gain - 0.6f, 0.4 * std::exp (-1.0), 1e-3);

    for (int n = 0; n < 48000; ++n)
        gain = guard.process (-0.9f, 0.0f);
    EXPECT_NEAR (gain, 0.6f, 1e-4f); // float one-pole settles within a few ulp / (1 - c)

    for (int n = 0; n < 8640; ++n) // 180 ms
        gain = guard.process (0.5f, 0.0f);
    EXPECT_NEAR (1.0f - gain, 0.4 * std::exp (-1.0), 1e-3);
}

TEST (CorrelationGuard, GainAtItsTargetStaysPut)
{
    CorrelationGuard guard;
    guard.prepare (48000.0);
    for (int n = 0; n < 1000; ++n)
        ASSERT_EQ (guard.process (0.9f, 1.0f), 1.0f);
}

TEST (CorrelationGuard, ResetAndPrepareRestoreUnityGain)
{
    CorrelationGuard guard;
    guard.prepare (48000.0);
    for (int n = 0; n < 2000; ++n)
        guard.process (-1.0f, 1.0f);

    CorrelationGuard fresh;
    fresh.prepare (48000.0);
    const float firstFresh = fresh.process (-0.9f, 0.0f);
    EXPECT_NEAR (firstFresh, 0.6f + 0.4f * 0.998265f, 1e-6f);

    guard.reset();
    EXPECT_EQ (guard.process (-0.9f, 0.0f), firstFresh);

    guard.prepare (48000.0);
    EXPECT_EQ (guard.process (-0.9f, 0.0f), firstFresh);
}
