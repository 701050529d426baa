/*
 * Tests a pair of juce::dsp IIR sections that share one Butterworth design, low-pass or high-pass,
 * and run in cascade through process. prepareLowPass and prepareHighPass set the sample rate,
 * design the filter and clear state. setLowPass and setHighPass redesign at a new cutoff and keep
 * state, and reset clears state. The design frequency is clamped to between 20 Hz and 45% of the
 * sample rate, with NaN and infinity taking the upper end. A pair that is never prepared designs
 * at 48 kHz.
 */
#include "engine/widener/FilterPair.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{
    enum class Kind { lowPass, highPass };

    // Routes to the low-pass or high-pass prepare, so each test can loop over both kinds.
    void prepare (FilterPair& pair, Kind kind, double sampleRate, float cutoffHz)
    {
        if (kind == Kind::lowPass)
            pair.prepareLowPass (sampleRate, cutoffHz);
        else
            pair.prepareHighPass (sampleRate, cutoffHz);
    }

    // Copies a section's coefficient array so two designs can be compared with ==.
    std::vector<float> raw (const juce::dsp::IIR::Filter<float>& section)
    {
        const auto& c = section.coefficients->coefficients;
        return { c.begin(), c.end() };
    }

    // A fixed seed gives the same noise on every call, so two filters can be fed identical input.
    std::vector<float> noise (int n, unsigned seed = 1)
    {
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
        std::vector<float> v ((size_t) n);
        for (auto& x : v)
            x = dist (rng);
        return v;
    }
}

// Raw coefficients are b0, b1, b2, a1, a2 (a0 normalised to 1).
TEST (FilterPair, DesignsCookbookButterworthSections)
{
    struct Case { Kind kind; double sampleRate; float cutoffHz; float b0, b1, b2, a1, a2; };
    // At the same cutoff, low-pass and high-pass share a1 and a2 because the poles depend only on
    // frequency and Q. The numerators differ: the low-pass has b1 = 2 b0, the high-pass b1 = -2
    // b0.
    const Case cases[] = {
        { Kind::lowPass,  48000.0, 1000.0f,  0.00391612668f, 0.00783225335f, 0.00391612668f, -1.81534111f, 0.831005573f },
        { Kind::highPass, 48000.0, 1000.0f,  0.911586642f, -1.82317328f, 0.911586642f, -1.81534111f, 0.831005573f },
        { Kind::lowPass,  48000.0, 300.0f,   0.00037506962f, 0.000750139239f, 0.00037506962f, -1.94447768f, 0.945977926f },
        { Kind::lowPass,  44100.0, 2500.0f,  0.0251761153f, 0.0503522307f, 0.0251761153f, -1.50369537f, 0.6043998f },
        // Clamped to 21600 Hz and to 20 Hz.
        { Kind::lowPass,  48000.0, 30000.0f, 0.800592422f, 1.60118484f, 0.800592422f, 1.56101811f, 0.641351521f },
        { Kind::highPass, 48000.0, 10.0f,    0.998150527f, -1.99630105f, 0.998150527f, -1.9962976f, 0.996304452f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.cutoffHz << " Hz at " << c.sampleRate);
        FilterPair pair;
        prepare (pair, c.kind, c.sampleRate, c.cutoffHz);

        const std::vector<float> expected { c.b0, c.b1, c.b2, c.a1, c.a2 };

        // Both sections must carry the same five values.
        for (const auto& values : { raw (pair.getFirst()), raw (pair.getSecond()) })
        {
            ASSERT_EQ (values.size(), expected.size());
            for (size_t i = 0; i < expected.size(); ++i)
                EXPECT_FLOAT_EQ (values[i], expected[i]) << "coefficient " << i;
        }

        // The two sections must not share one coefficient object.
        EXPECT_NE (pair.getFirst().coefficients.get(), pair.getSecond().coefficients.get());
    }
}

TEST (FilterPair, ClampsDesignFrequencyToTwentyHzAndFortyFivePercentOfSampleRate)
{
    struct Case { double sampleRate; float cutoffHz; float designHz; };
    // 0.45 * 48000 = 21600 and 0.45 * 44100 = 19845. Negative cutoffs go to 20 Hz, while infinity
    // and NaN go to the upper limit.
    const Case cases[] = {
        { 48000.0, 10.0f, 20.0f },
        { 48000.0, -100.0f, 20.0f },
        { 48000.0, 30000.0f, 21600.0f },
        { 44100.0, 30000.0f, 19845.0f },
        { 48000.0, std::numeric_limits<float>::infinity(), 21600.0f },
        { 48000.0, std::numeric_limits<float>::quiet_NaN(), 21600.0f },
    };

    for (const auto kind : { Kind::lowPass, Kind::highPass })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << c.cutoffHz << " Hz at " << c.sampleRate);
            FilterPair clamped, reference;
            prepare (clamped, kind, c.sampleRate, c.cutoffHz);
            prepare (reference, kind, c.sampleRate, c.designHz);
            EXPECT_EQ (raw (clamped.getFirst()), raw (reference.getFirst()));
            EXPECT_EQ (raw (clamped.getSecond()), raw (reference.getSecond()));
        }
    }
}

// Each Butterworth section is -3 dB at the design frequency, the cascade -6 dB.
TEST (FilterPair, CascadeIsHalfGainAtCutoff)
{
    struct Case { Kind kind; double sampleRate; float cutoffHz; };
    const Case cases[] = {
        { Kind::lowPass, 48000.0, 300.0f },  { Kind::lowPass, 44100.0, 2500.0f },
        { Kind::highPass, 48000.0, 120.0f }, { Kind::highPass, 96000.0, 8000.0f },
    };

    for (const auto& c : cases)
    {
        FilterPair pair;
        prepare (pair, c.kind, c.sampleRate, c.cutoffHz);
        // The cascade's gain is the product of the section gains: about 0.707 * 0.707 = 0.5.
        const double gain = pair.getFirst().coefficients->getMagnitudeForFrequency (c.cutoffHz, c.sampleRate)
                          * pair.getSecond().coefficients->getMagnitudeForFrequency (c.cutoffHz, c.sampleRate);
        EXPECT_NEAR (gain, 0.5, 1e-4) << c.cutoffHz << " Hz at " << c.sampleRate;
    }
}

TEST (FilterPair, ConstantInputSettlesToOneThroughLowPassAndZeroThroughHighPass)
{
    struct Case { Kind kind; float expected; };

    for (const auto& c : { Case { Kind::lowPass, 1.0f }, Case { Kind::highPass, 0.0f } })
    {
        FilterPair pair;
        prepare (pair, c.kind, 48000.0, 300.0f);
        float y = 0.0f;
        for (int n = 0; n < 48000; ++n)
            y = pair.process (1.0f);
        EXPECT_NEAR (y, c.expected, 2e-4f); // coefficient rounding shifts the DC gain slightly
    }
}

TEST (FilterPair, RedesignWithSameCutoffLeavesOutputUnchanged)
{
    const auto input = noise (2000);
    FilterPair steady, redesigned;
    steady.prepareLowPass (48000.0, 300.0f);
    redesigned.prepareLowPass (48000.0, 300.0f);

    for (size_t n = 0; n < input.size(); ++n)
    {
        if (n % 256 == 0)
            redesigned.setLowPass (300.0f);
        ASSERT_EQ (redesigned.process (input[n]), steady.process (input[n])) << "sample " << n;
    }
}

TEST (FilterPair, RedesignKeepsStateButPrepareAndResetClearIt)
{
    FilterPair pair;
    pair.prepareLowPass (48000.0, 300.0f);
    for (int n = 0; n < 48000; ++n)
        pair.process (1.0f);

    // A new cutoff starts from the settled state: the output stays near 1
    // instead of restarting from silence.
    pair.setLowPass (2000.0f);
    // The 0.05 tolerance allows the small transient from swapping coefficients under the old
    // state.
    EXPECT_NEAR (pair.process (1.0f), 1.0f, 0.05f);

    FilterPair fresh;
    fresh.prepareLowPass (48000.0, 2000.0f);
    const float firstFresh = fresh.process (1.0f);

    pair.reset();
    // reset keeps the 2000 Hz design, so its first output must equal a fresh pair's.
    EXPECT_EQ (pair.process (1.0f), firstFresh);

    for (int n = 0; n < 100; ++n)
        pair.process (1.0f);
    pair.prepareLowPass (48000.0, 2000.0f);
    // Re-preparing also clears the state that built up over the 100 samples since the reset.
    EXPECT_EQ (pair.process (1.0f), firstFresh);
}

// A pair that was never prepared designs at 48 kHz and starts from silence.
TEST (FilterPair, UnpreparedPairDesignsAtFortyEightKilohertz)
{
    const auto input = noise (500, 7);
    FilterPair unprepared, prepared;
    unprepared.setHighPass (150.0f);
    prepared.prepareHighPass (48000.0, 150.0f);

    // Calling setHighPass alone leaves the default sample rate of 48 kHz.
    EXPECT_EQ (unprepared.getSampleRate(), 48000.0);
    for (const float x : input)
        ASSERT_EQ (unprepared.process (x), prepared.process (x));
}
