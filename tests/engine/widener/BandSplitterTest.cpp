/*
 * Tests a three-band splitter that is prepared with a sample rate and low and mid crossover
 * frequencies, then fed one sample at a time through split into low, mid and high outputs. The
 * bands must sum back to the input even while the low crossover moves. DC must settle into the low
 * band, and each test sine must dominate its own band. reset must reproduce a fresh splitter,
 * while moving the crossover keeps the settled state.
 */
#include "engine/widener/BandSplitter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
    struct Bands { float low, mid, high; };

    struct BandRms { double low = 0.0, mid = 0.0, high = 0.0; };

    // RMS of each band for a sine, measured after the filters have settled.
    BandRms sineBandRms (float hz, double sampleRate)
    {
        BandSplitter splitter;
        splitter.prepare (sampleRate, 300.0f, 2500.0f);
        BandRms sums;
        // This settles for half a second and measures for one second; at 48 kHz that is 24000 and
        // 48000 samples.
        const int settle = (int) sampleRate / 2, measure = (int) sampleRate;

        for (int n = 0; n < settle + measure; ++n)
        {
            const auto x = (float) std::sin (juce::MathConstants<double>::twoPi * hz * n / sampleRate);
            Bands b {};
            splitter.split (x, b.low, b.mid, b.high);
            if (n >= settle)
            {
                sums.low += (double) b.low * b.low;
                sums.mid += (double) b.mid * b.mid;
                sums.high += (double) b.high * b.high;
            }
        }

        return { std::sqrt (sums.low / measure), std::sqrt (sums.mid / measure), std::sqrt (sums.high / measure) };
    }
}

TEST (BandSplitter, BandsAddUpToInputEvenWhileTheLowCrossoverMoves)
{
    struct Case { double sampleRate; float lowHz, midHz; };
    // The cases include crossovers near the audio edges (20 Hz and 19 kHz) and a reversed pair
    // with low above mid. The sum must hold in every case.
    const Case cases[] = { { 48000.0, 300.0f, 2500.0f }, { 44100.0, 20.0f, 19000.0f }, { 96000.0, 2500.0f, 300.0f } };

    std::mt19937 rng (3);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);

    for (const auto& c : cases)
    {
        BandSplitter splitter;
        splitter.prepare (c.sampleRate, c.lowHz, c.midHz);

        for (int n = 0; n < 20000; ++n)
        {
            if (n % 512 == 0)
                splitter.setLowCrossover (c.lowHz * (1.0f + 0.5f * std::sin ((float) n * 0.001f)));

            const float x = dist (rng);
            Bands b {};
            splitter.split (x, b.low, b.mid, b.high);
            // A 1e-6 tolerance leaves room only for float rounding, so the split must be
            // complementary whatever the filter state.
            ASSERT_NEAR (b.low + b.mid + b.high, x, 1e-6f) << "sample " << n << " at " << c.sampleRate;
        }
    }
}

TEST (BandSplitter, ConstantInputSettlesIntoTheLowBand)
{
    BandSplitter splitter;
    splitter.prepare (48000.0, 300.0f, 2500.0f);
    Bands b {};
    // This feeds one second of constant input at 48 kHz.
    for (int n = 0; n < 48000; ++n)
        splitter.split (0.8f, b.low, b.mid, b.high);

    EXPECT_NEAR (b.low, 0.8f, 2e-4f);
    EXPECT_NEAR (b.mid, 0.0f, 2e-4f);
    EXPECT_NEAR (b.high, 0.0f, 2e-4f);
}

// The bands are complementary rather than steep: each sine shows up most in its
// own band, with some spill into the neighbour above.
TEST (BandSplitter, SinesLandMostlyInTheirBands)
{
    struct Case { float hz; int band; };
    // 20 Hz lies below the 300 Hz crossover, 500 Hz between 300 and 2500 Hz, and 9000 Hz above
    // 2500 Hz.
    const Case cases[] = { { 20.0f, 0 }, { 500.0f, 1 }, { 9000.0f, 2 } };

    for (const auto& c : cases)
    {
        const auto rms = sineBandRms (c.hz, 48000.0);
        const double bands[] = { rms.low, rms.mid, rms.high };
        // A unit sine has an RMS of about 0.707, so the own band must keep most of it.
        EXPECT_GT (bands[c.band], 0.65) << c.hz << " Hz";
        for (int band = 0; band < 3; ++band)
        {
            if (band == c.band)
                continue;
            // Every other band must be at least 1.5 times quieter than the own band.
            EXPECT_LT (bands[band] * 1.5, bands[c.band]) << c.hz << " Hz, band " << band;
        }
    }
}

TEST (BandSplitter, ResetMatchesAFreshSplitterAndCrossoverMoveKeepsState)
{
    BandSplitter used, fresh;
    used.prepare (48000.0, 300.0f, 2500.0f);
    fresh.prepare (48000.0, 300.0f, 2500.0f);

    Bands b {}, f {};
    for (int n = 0; n < 1000; ++n)
        used.split (1.0f, b.low, b.mid, b.high);

    // Moving the crossover keeps the settled low band.
    used.setLowCrossover (300.0f);
    used.split (1.0f, b.low, b.mid, b.high);
    EXPECT_GT (b.low, 0.5f);

    // After reset, outputs must be bit-identical to a never-used splitter fed the same input.
    used.reset();
    for (int n = 0; n < 100; ++n)
    {
        used.split (1.0f, b.low, b.mid, b.high);
        fresh.split (1.0f, f.low, f.mid, f.high);
        ASSERT_EQ (b.low, f.low);
        ASSERT_EQ (b.mid, f.mid);
        ASSERT_EQ (b.high, f.high);
    }
}
