#include "engine/tone/ResonanceSuppressor.h"
#include "tests/helpers/PlainSuppressorFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

// The suppressor frame keeps its strongest neighbours as a sliding set and its
// per-bin harshness quantities in tables kept across frames. Both must give
// every bin, detection and band value bit for bit as the plain frame
// (tests/helpers/PlainSuppressorFrame.h), which rescans every neighbourhood from the bins and evaluates every per-bin
// function afresh.
namespace
{
    using Spectrum = std::vector<std::complex<float>>;

    // Shapes that stress a sliding neighbourhood: falling and rising ramps
    // (the strongest value leaves or enters at every step), plateaus of exact
    // ties, sparse spectra with fewer than three non-zero neighbours, narrow
    // peaks and plain noise.
    Spectrum makeSpectrum (int numBins, std::mt19937& rng, int shape)
    {
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);
        std::uniform_real_distribution<float> phase (-3.14159f, 3.14159f);
        Spectrum bins ((size_t) numBins);

        for (int k = 0; k < numBins; ++k)
        {
            const float x = (float) k / (float) numBins;
            float magnitude = 0.0f;

            switch (shape % 6)
            {
                case 0: magnitude = std::pow (10.0f, 2.0f - 5.0f * x); break;                  // falling
                case 1: magnitude = std::pow (10.0f, -3.0f + 5.0f * x); break;                 // rising
                case 2: magnitude = (k / 7) % 3 == 0 ? 2.0f : (unit (rng) < 0.5f ? 1.0f : 0.5f); break; // ties
                case 3: magnitude = unit (rng) < 0.03f ? 10.0f * unit (rng) : 0.0f; break;    // sparse
                case 4: magnitude = 0.01f * unit (rng) + (k % 37 == 0 ? 5.0f : 0.0f); break;  // peaks
                default: magnitude = std::pow (10.0f, -2.0f + 3.0f * unit (rng)); break;       // noise
            }

            // Tied magnitudes stay exact ties only on the axes.
            bins[(size_t) k] = shape % 6 == 2 ? std::complex<float> (k % 2 == 0 ? magnitude : 0.0f, k % 2 == 0 ? 0.0f : -magnitude)
                                              : std::polar (magnitude, phase (rng));
        }

        return bins;
    }

    bool sameBits (const void* a, const void* b, size_t bytes) { return std::memcmp (a, b, bytes) == 0; }
}

TEST (SuppressorFrameEquivalence, MatchesThePlainFrameAcrossShapesSettingsAndRanges)
{
    struct Preparation
    {
        double sampleRate;
        bool studio;
    };

    // One suppressor object through several preparations, so the tables
    // must follow each new transform size and rate.
    const Preparation preparations[] = { { 48000.0, false }, { 48000.0, true }, { 44100.0, true },
                                         { 96000.0, false }, { 22050.0, false } };

    ResonanceSuppressor suppressor;
    std::mt19937 rng (7);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    int reducedFrames = 0;

    for (const auto& prep : preparations)
    {
        suppressor.prepare (prep.sampleRate, prep.studio);
        const int numBins = suppressor.channels[0].engine.numBins;
        plain::SuppressorChannelState reference[2] { plain::SuppressorChannelState (numBins), plain::SuppressorChannelState (numBins) };

        for (int frame = 0; frame < 60; ++frame)
        {
            SCOPED_TRACE (testing::Message() << "rate " << prep.sampleRate << " studio " << prep.studio << " frame " << frame);

            // The range holds for a few frames, then moves, so the band tables
            // are both reused and rebuilt; sharpness sweeps the radius 2..48.
            if (frame % 5 == 0)
            {
                SuppressorSettings s;
                s.resonanceAmount = unit (rng);
                s.resonanceSensitivity = unit (rng);
                s.resonanceSharpness = unit (rng);
                s.resonanceAttackMs = 1.0f + 100.0f * unit (rng);
                s.resonanceReleaseMs = 1.0f + 300.0f * unit (rng);
                s.resonanceMaxReductionDb = frame % 20 == 10 ? 150.0f : 24.0f * unit (rng);
                s.harshnessAmount = unit (rng);
                s.harshnessSensitivity = unit (rng);
                s.harshnessMaxReductionDb = 24.0f * unit (rng);
                s.harshnessLowHz = 10.0f + 6000.0f * unit (rng);
                s.harshnessHighHz = 500.0f + 30000.0f * unit (rng);
                suppressor.setSettings (s);
            }

            const int ch = frame % 2;
            const auto input = makeSpectrum (numBins, rng, frame / 2);
            auto fast = input;
            auto slow = input;

            suppressor.processFrame (suppressor.channels[ch], fast.data(), numBins);
            plain::suppressorFrame (suppressor, reference[ch], slow.data(), numBins);

            const auto& c = suppressor.channels[ch];
            const auto& p = reference[ch];
            ASSERT_TRUE (sameBits (fast.data(), slow.data(), sizeof (float) * 2 * (size_t) numBins));
            ASSERT_TRUE (sameBits (c.detection.data(), p.detection.data(), sizeof (float) * (size_t) numBins));
            ASSERT_TRUE (sameBits (c.bandEnergy, p.bandEnergy, sizeof (p.bandEnergy)));
            ASSERT_TRUE (sameBits (c.bandDetection, p.bandDetection, sizeof (p.bandDetection)));
            ASSERT_TRUE (sameBits (c.bandReductionDb, p.bandReductionDb, sizeof (p.bandReductionDb)));
            ASSERT_TRUE (sameBits (&c.referenceEnergy, &p.referenceEnergy, sizeof (float)));
            ASSERT_EQ (c.currentMaxReductionDb.load(), p.maxReductionDb);

            reducedFrames += p.maxReductionDb > 0.0f ? 1 : 0;
        }
    }

    // The comparison covered frames that actually changed bins.
    EXPECT_GT (reducedFrames, 100);
}

TEST (SuppressorFrameEquivalence, NonFiniteBinsNeverEnterTheNeighbourhoodDifferently)
{
    // A NaN magnitude never takes a neighbour slot; an infinite one does.
    ResonanceSuppressor suppressor;
    suppressor.prepare (48000.0, false);
    SuppressorSettings s;
    s.resonanceAmount = 1.0f;
    s.harshnessAmount = 0.0f;
    suppressor.setSettings (s);

    const int numBins = suppressor.channels[0].engine.numBins;
    plain::SuppressorChannelState reference (numBins);
    std::mt19937 rng (11);

    for (int frame = 0; frame < 4; ++frame)
    {
        auto input = makeSpectrum (numBins, rng, 5);
        input[100] = { std::numeric_limits<float>::quiet_NaN(), 0.0f };
        input[300] = { std::numeric_limits<float>::infinity(), 1.0f };
        auto fast = input;
        auto slow = input;

        suppressor.processFrame (suppressor.channels[0], fast.data(), numBins);
        plain::suppressorFrame (suppressor, reference, slow.data(), numBins);

        ASSERT_TRUE (sameBits (fast.data(), slow.data(), sizeof (float) * 2 * (size_t) numBins)) << frame;
        ASSERT_TRUE (sameBits (suppressor.channels[0].detection.data(), reference.detection.data(), sizeof (float) * (size_t) numBins)) << frame;
    }
}
