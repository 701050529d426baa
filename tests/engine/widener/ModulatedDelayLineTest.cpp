/*
 * Tests a modulated delay line that takes one sample per process call, together with a depth, a
 * quality and a scale on the base delay. It reads at a fractional delay swept by an internal sine
 * LFO. Quality 1 reads with Catmull-Rom cubic interpolation and steps the LFO at 0.071 Hz; every
 * other quality reads linearly and steps at 0.053 Hz. prepare sets the sample rate and chooses
 * between start phases 0 and 2.173. reset clears the buffer, write index and phase. The tests also
 * pin down clamping to 1 to 2044 samples, non-finite arguments and the fallback sample rate.
 */
#include "engine/widener/ModulatedDelayLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace
{
    constexpr double kTwoPi = 6.283185307179586;
    // These are the quality values passed to process.
    constexpr int kStudio = 1;
    constexpr int kLive = 0;

    std::vector<float> noise (int n, unsigned seed = 11)
    {
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
        std::vector<float> v ((size_t) n);
        for (auto& x : v)
            x = dist (rng);
        return v;
    }

    // The line is 8 kB of state; keep it off the test's stack.
    std::unique_ptr<ModulatedDelayLine> makeLine (double sampleRate = 48000.0, bool offsetPhase = false)
    {
        auto line = std::make_unique<ModulatedDelayLine>();
        line->prepare (sampleRate, offsetPhase);
        return line;
    }

    // Catmull-Rom through four neighbours, in its textbook polynomial form.
    double catmullRom (double ym1, double y0, double y1, double y2, double t)
    {
        // This returns y0 at t = 0 and y1 at t = 1, and it reproduces a linear ramp exactly. For
        // example, with -1, 0, 1, 2 it returns t, which the depth test relies on.
        return 0.5 * (2.0 * y0 + (y1 - ym1) * t + (2.0 * ym1 - 5.0 * y0 + 4.0 * y1 - y2) * t * t
                      + (3.0 * y0 - ym1 - 3.0 * y1 + y2) * t * t * t);
    }
}

// 0.32 ms at 48 kHz is 15.36 samples: between x[n-16] and x[n-15], 0.64 of the
// way to the newer one. Samples before the reset count as 0.
TEST (ModulatedDelayLine, CentreDelayIsFifteenPointThreeSixSamplesAtFortyEightKilohertz)
{
    const auto x = noise (600);
    auto at = [&x] (int k) { return k >= 0 ? (double) x[(size_t) k] : 0.0; };

    for (const int quality : { kLive, kStudio })
    {
        auto line = makeLine();
        for (int n = 0; n < (int) x.size(); ++n)
        {
            // Depth 0 and base scale 1 leave the delay at its centre of 15.36 samples.
            const float y = line->process (x[(size_t) n], 0.0f, quality, 1.0f);
            const double expected = quality == kStudio
                                      ? catmullRom (at (n - 17), at (n - 16), at (n - 15), at (n - 14), 0.64)
                                      : 0.36 * at (n - 16) + 0.64 * at (n - 15);
            ASSERT_NEAR (y, expected, 2e-6) << "quality " << quality << ", sample " << n;
        }
    }
}

TEST (ModulatedDelayLine, ClampedDelaysReadWholeSamples)
{
    struct Case { float baseScale; int delay; };
    const Case cases[] = {
        { 0.0f, 1 },     // delay 0 is raised to 1: the previous input
        { -3.0f, 1 },
        { 1000.0f, 2044 }, // the longest delay
    };

    const auto x = noise (5000, 4);

    for (const auto& c : cases)
    {
        for (const int quality : { kLive, kStudio })
        {
            auto line = makeLine();
            for (int n = 0; n < (int) x.size(); ++n)
            {
                // ASSERT_EQ demands bit-exact output, so at whole-sample delays the interpolation
                // must not add rounding.
                const float expected = n >= c.delay ? x[(size_t) (n - c.delay)] : 0.0f;
                ASSERT_EQ (line->process (x[(size_t) n], 0.7f, quality, c.baseScale), expected)
                    << "baseScale " << c.baseScale << ", quality " << quality << ", sample " << n;
            }
        }
    }
}

// For delays between 1 and 2 samples the cubic's newest neighbour is the sample
// written in the same call.
TEST (ModulatedDelayLine, CubicBelowTwoSamplesUsesTheCurrentInput)
{
    const auto x = noise (300, 9);
    // This base scale brings the centre delay to about 1.5 samples, so the cubic reads halfway
    // between x[n-2] and x[n-1].
    const float baseScale = 1.5f / 15.36f;
    auto line = makeLine();

    // The line first sees x[3], so checks begin at n = 6, once x[n-3] has been written.
    for (int n = 3; n < (int) x.size(); ++n)
    {
        const float y = line->process (x[(size_t) n], 0.0f, kStudio, baseScale);
        if (n < 6)
            continue;
        const double expected = catmullRom (x[(size_t) n - 3], x[(size_t) n - 2], x[(size_t) n - 1], x[(size_t) n], 0.5);
        ASSERT_NEAR (y, expected, 1e-5) << "sample " << n;
    }
}

// Both readings reproduce a ramp exactly, so a ramp input reveals the delay:
// 15.36 + 3.84 * sin(phase) samples at 48 kHz, twice that at 96 kHz.
TEST (ModulatedDelayLine, DepthSweepsTheDelayWithTheLfo)
{
    struct Case { double sampleRate; double centre; double sweep; };
    const Case cases[] = { { 48000.0, 15.36, 3.84 }, { 96000.0, 30.72, 7.68 } };

    for (const auto& c : cases)
    {
        for (const int quality : { kLive, kStudio })
        {
            for (const bool offset : { false, true })
            {
                auto line = makeLine (c.sampleRate, offset);
                for (int n = 0; n < 4000; ++n)
                {
                    const float y = line->process ((float) n, 1.0f, quality, 1.0f);
                    // The first 40 samples are skipped because the reads then reach back before
                    // the ramp started, where the buffer holds zeros instead of a continued ramp.
                    if (n < 40)
                        continue;
                    // getLfoPhase after process returns the phase this sample was read at.
                    const double delay = c.centre + c.sweep * std::sin (line->getLfoPhase());
                    ASSERT_NEAR (y, n - delay, 2e-3) << c.sampleRate << " Hz, quality " << quality << ", sample " << n;
                }
            }
        }
    }
}

TEST (ModulatedDelayLine, StudioStepsTheLfoAtPoint071HzAndEveryOtherQualityAtPoint053Hz)
{
    struct Case { int quality; double rateHz; bool cubic; };
    // Qualities 2 and -1 fall into the non-studio path, just like 0.
    const Case cases[] = { { 1, 0.071, true }, { 0, 0.053, false }, { 2, 0.053, false }, { -1, 0.053, false } };
    const auto x = noise (3000, 21);

    for (const auto& c : cases)
    {
        for (const bool offset : { false, true })
        {
            auto line = makeLine (48000.0, offset);
            auto reference = makeLine (48000.0, offset);
            const int referenceQuality = c.cubic ? kStudio : kLive;

            // The first sample is computed at the initial phase plus one step.
            line->process (x[0], 1.0f, c.quality, 1.0f);
            reference->process (x[0], 1.0f, referenceQuality, 1.0f);
            const double start = offset ? 2.173 : 0.0;
            // At 48 kHz the step is 2π * 0.071 / 48000, about 9.29e-6 rad, for studio quality.
            EXPECT_DOUBLE_EQ (line->getLfoPhase(), start + (c.rateHz * kTwoPi) / 48000.0) << "quality " << c.quality;

            for (size_t n = 1; n < x.size(); ++n)
                ASSERT_EQ (line->process (x[n], 1.0f, c.quality, 1.0f), reference->process (x[n], 1.0f, referenceQuality, 1.0f))
                    << "quality " << c.quality << ", sample " << n;
        }
    }
}

TEST (ModulatedDelayLine, LfoPhaseStaysWithinOneTurn)
{
    for (const double sampleRate : { 48000.0, 44100.0, 1.0 })
    {
        auto line = makeLine (sampleRate, true);
        // At a sample rate of 1 Hz this is ceil(14.08) + 10 = 25 samples, with each step about
        // 0.446 rad, so the wrap is tested with coarse steps as well.
        const int samples = (int) std::ceil (sampleRate / 0.071) + 10; // more than one full period

        for (int n = 0; n < samples; ++n)
        {
            line->process (0.0f, 1.0f, kStudio, 1.0f);
            const double phase = line->getLfoPhase();
            // The phase must wrap into [0, 2π) rather than grow without bound.
            ASSERT_TRUE (phase >= 0.0 && phase < kTwoPi) << sampleRate << " Hz, sample " << n << ": " << phase;
        }
    }
}

TEST (ModulatedDelayLine, ResetClearsBufferAndRestoresInitialPhase)
{
    for (const bool offset : { false, true })
    {
        auto line = makeLine (48000.0, offset);
        for (const float x : noise (3000, 2))
            line->process (x, 1.0f, kStudio, 1.0f);

        line->reset();
        EXPECT_EQ (line->getWriteIndex(), 0);
        EXPECT_EQ (line->getLfoPhase(), offset ? 2.173 : 0.0);

        // Nothing from before the reset comes back; a step at sample 100 arrives
        // 15.36 samples later.
        for (int n = 0; n < 200; ++n)
        {
            const float y = line->process (n < 100 ? 0.0f : 1.0f, 0.0f, kLive, 1.0f);
            // A 15.36-sample delay puts the step's first output at n = 115. There, x[100] = 1 has
            // weight 0.64 and x[99] = 0 has weight 0.36.
            const float expected = n < 115 ? 0.0f : (n == 115 ? 0.64f : 1.0f);
            ASSERT_NEAR (y, expected, 1e-6f) << "sample " << n;
        }
    }
}

// Whatever the arguments, the delay stays within [1, 2044] samples and every
// read stays inside the buffer: NaN selects the shortest delay, infinities the ends.
TEST (ModulatedDelayLine, NonFiniteArgumentsKeepReadsInsideTheBuffer)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();

    struct Case { float depth; float baseScale; int delay; };
    const Case cases[] = {
        { 0.0f, nan, 1 }, { nan, 1.0f, 1 }, { 0.0f, -inf, 1 },
        { 0.0f, inf, 2044 }, { 1e30f, 1.0f, -1 }, { -inf, 1.0f, -1 },
    };

    const auto x = noise (4500, 17);

    for (const auto& c : cases)
    {
        for (const int quality : { kLive, kStudio })
        {
            auto line = makeLine();
            for (int n = 0; n < (int) x.size(); ++n)
            {
                const float y = line->process (x[(size_t) n], c.depth, quality, c.baseScale);
                ASSERT_TRUE (std::isfinite (y)) << "sample " << n;
                ASSERT_LE (std::abs (y), 1.5f) << "sample " << n; // bounded by the cubic's overshoot
                if (c.delay > 0)
                {
                    ASSERT_EQ (y, n >= c.delay ? x[(size_t) (n - c.delay)] : 0.0f)
                        << "depth " << c.depth << ", baseScale " << c.baseScale << ", sample " << n;
                }
            }
        }
    }
}

TEST (ModulatedDelayLine, UnusableSampleRateFallsBackToFortyEightKilohertz)
{
    // The fallback covers non-finite values, zero, negative values and also the small positive
    // rate 0.5.
    const double rates[] = { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                             0.0, -44100.0, 0.5 };

    for (const double rate : rates)
    {
        auto line = makeLine (rate);
        EXPECT_EQ (line->getSampleRate(), 48000.0) << rate;

        // Same centre delay as a line prepared at 48 kHz.
        auto reference = makeLine (48000.0);
        for (const float x : noise (200, 5))
            ASSERT_EQ (line->process (x, 1.0f, kStudio, 1.0f), reference->process (x, 1.0f, kStudio, 1.0f)) << rate;
    }
}
