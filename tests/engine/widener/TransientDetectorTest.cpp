/*
 * Tests for TransientDetector that drive one sample at a time through process() after prepare()
 * and check the returned amount. A 200-sample burst is checked against fixed values at chosen
 * samples. Other tests check that a steady input rises at once and then only falls, that the
 * release matches a one-pole ratio, that silence and an unprepared detector give zero, and that
 * reset() and a second prepare() both reproduce a fresh detector's first output exactly.
 */
#include "engine/widener/TransientDetector.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
    // Ratio between successive outputs of a 35 ms one-pole decay: exp(-1 / (0.035 * 48000)) =
    // exp(-1 / 1680) ≈ 0.999405.
    constexpr float kOutputRelease48k = 0.999405f; // 35 ms at 48 kHz
}

TEST (TransientDetector, BurstThenSilenceFollowsTheEnvelopeTimes)
{
    // 200 samples of 1, then silence, at 48 kHz: expected amounts from the
    // 0.7 / 18 / 45 / 35 ms followers.
    struct Checkpoint { int sample; float amount; };
    // Sample numbers must rise, because the loop compares each sample only with the checkpoint at
    // `next`.
    const Checkpoint checkpoints[] = {
        { 0, 0.5719174f }, { 1, 1.0f }, { 199, 1.0f }, { 1000, 1.0f }, { 3000, 0.7669645f }, { 6199, 0.1201958f },
    };

    TransientDetector detector;
    detector.prepare (48000.0);
    size_t next = 0;

    // The loop also ends early once every checkpoint has been compared.
    for (int n = 0; n < 6200 && next < std::size (checkpoints); ++n)
    {
        const float amount = detector.process (n < 200 ? 1.0f : 0.0f);
        if (n == checkpoints[next].sample)
        {
            EXPECT_NEAR (amount, checkpoints[next].amount, 1e-4f) << "sample " << n;
            ++next;
        }
    }
}

TEST (TransientDetector, ConstantInputRisesAtOnceThenSettlesToZero)
{
    TransientDetector detector;
    detector.prepare (48000.0);

    // The first output of a fresh detector is already about 0.572, the same as checkpoint 0 of the
    // burst test.
    EXPECT_NEAR (detector.process (1.0f), 0.572f, 1e-3f);

    // Starts at 1 so that the first comparison in the loop accepts an amount of exactly 1.
    float previous = 1.0f;
    bool leftOne = false;
    for (int n = 1; n < 5 * 48000; ++n)
    {
        const float amount = detector.process (1.0f);
        ASSERT_GE (amount, 0.0f);
        ASSERT_LE (amount, previous) << "sample " << n; // never rises again on a steady input
        if (n < 1000)
        {
            // For the first 1000 samples the amount must stay exactly at 1, not merely near it.
            ASSERT_EQ (amount, 1.0f) << "sample " << n;
        }
        leftOne = leftOne || amount < 1.0f;
        previous = amount;
    }

    EXPECT_TRUE (leftOne);
    // After 5 s (240000 samples) of a constant input the amount must have decayed below 1e-4.
    EXPECT_LT (previous, 1e-4f);
}

// Once the fast envelope has fallen below the slow one the raw amount is 0 and
// the result decays purely by the 35 ms coefficient.
TEST (TransientDetector, FallsWithThirtyFiveMillisecondRelease)
{
    TransientDetector detector;
    detector.prepare (48000.0);
    detector.process (1.0f);

    float previous = 0.0f;
    for (int n = 1; n < 10000; ++n)
    {
        const float amount = detector.process (0.0f);
        // After sample 8000 the ratio of successive outputs must equal the release coefficient to
        // within 1e-6. The amount must stay above zero so that the ratio is defined.
        if (n > 8000)
        {
            ASSERT_GT (amount, 0.0f);
            ASSERT_NEAR (amount / previous, kOutputRelease48k, 1e-6f) << "sample " << n;
        }
        previous = amount;
    }
}

TEST (TransientDetector, SilenceAndUnpreparedDetectorGiveZero)
{
    TransientDetector prepared, unprepared;
    prepared.prepare (44100.0);

    // The fixed seed gives the same sequence on every run; values reach ±2, beyond unit level.
    std::mt19937 rng (8);
    std::uniform_real_distribution<float> dist (-2.0f, 2.0f);

    for (int n = 0; n < 1000; ++n)
    {
        ASSERT_EQ (prepared.process (0.0f), 0.0f);
        // With zero coefficients both envelopes equal the rectified input.
        ASSERT_EQ (unprepared.process (dist (rng)), 0.0f);
    }
}

TEST (TransientDetector, ResetAndPrepareRestartFromSilence)
{
    TransientDetector detector, fresh;
    fresh.prepare (48000.0);
    // Reference value: the first output of a detector that has only been prepared.
    const float firstFresh = fresh.process (1.0f);

    detector.prepare (48000.0);
    for (int n = 0; n < 500; ++n)
        detector.process (n % 3 == 0 ? 0.9f : -0.2f);

    detector.reset();
    // Exact equality, so reset() must clear every piece of state that the 500 mixed samples
    // changed.
    EXPECT_EQ (detector.process (1.0f), firstFresh);

    // prepare() on a used detector must also restart from silence.
    detector.prepare (48000.0);
    EXPECT_EQ (detector.process (1.0f), firstFresh);
}
