/*
 * Tests a side-signal envelope that rectifies its input and returns a ducking factor between 0.75
 * and 1. The factor dips when the level jumps, returns to 1 while the input holds steady, and
 * stays at 1 for silence or when the envelope was never prepared. The checkpoint values come from
 * the 3, 28 and 110 ms followers at 48 kHz. reset restarts from silence, so a jump right after it
 * matches a fresh envelope's first response.
 */
#include "engine/widener/SideEnvelope.h"

#include <gtest/gtest.h>

TEST (SideEnvelope, StepUpAndBackFollowsTheEnvelopeTimes)
{
    // 0.1 for 20000 samples, 0.13 for 300, back to 0.1, at 48 kHz: expected
    // factors from the 3 / 28 / 110 ms followers.
    struct Checkpoint { int sample; float factor; };
    const Checkpoint checkpoints[] = {
        { 0, 0.9915942f },     { 19999, 0.9951907f }, { 20000, 0.9947631f }, { 20100, 0.9645601f },
        { 20299, 0.944051f },  { 20400, 0.9480512f }, { 21000, 0.9665209f }, { 23299, 0.9935437f },
    };

    SideEnvelope envelope;
    envelope.prepare (48000.0);
    size_t next = 0;

    for (int n = 0; n < 23300; ++n)
    {
        // This is a 30% rise for 300 samples, 6.25 ms at 48 kHz, then a fall back to 0.1.
        const float x = n < 20000 || n >= 20300 ? 0.1f : 0.13f;
        const float factor = envelope.process ((n & 1) != 0 ? x : -x); // rectified: the sign does not matter
        if (next < std::size (checkpoints) && n == checkpoints[next].sample)
        {
            EXPECT_NEAR (factor, checkpoints[next].factor, 1e-4f) << "sample " << n;
            ++next;
        }
    }
}

TEST (SideEnvelope, LargeJumpDucksToThreeQuartersAndSteadyInputReturnsToOne)
{
    SideEnvelope envelope;
    envelope.prepare (48000.0);

    // A jump from silence to 1.0 gives 0.9166512 on the first sample, the same value checked after
    // reset.
    EXPECT_NEAR (envelope.process (1.0f), 0.9166512f, 1e-5f);

    float lowest = 1.0f, last = 0.0f;
    for (int n = 1; n < 5 * 48000; ++n)
    {
        last = envelope.process (1.0f);
        // The factor must stay inside [0.75, 1] on every sample.
        ASSERT_GE (last, 0.75f);
        ASSERT_LE (last, 1.0f);
        lowest = std::min (lowest, last);
    }

    // The dip reaches exactly 0.75, so the factor stops at that floor.
    EXPECT_EQ (lowest, 0.75f);
    EXPECT_NEAR (last, 1.0f, 1e-4f);
}

TEST (SideEnvelope, SilenceAndUnpreparedEnvelopeGiveOne)
{
    SideEnvelope prepared, unprepared;
    prepared.prepare (48000.0);

    for (int n = 0; n < 1000; ++n)
    {
        ASSERT_EQ (prepared.process (0.0f), 1.0f);
        // The unprepared envelope returns exactly 1 for any input, including this alternating one.
        ASSERT_EQ (unprepared.process (n % 2 == 0 ? 0.7f : -0.01f), 1.0f);
    }
}

TEST (SideEnvelope, ResetRestartsFromSilence)
{
    SideEnvelope envelope;
    envelope.prepare (48000.0);
    for (int n = 0; n < 1000; ++n)
        envelope.process (0.5f);

    envelope.reset();
    // After reset, a jump to 1.0 must give the same first factor as a freshly prepared envelope.
    EXPECT_NEAR (envelope.process (1.0f), 0.9166512f, 1e-5f);
}
