#include "engine/tone/ResonanceSuppressor.h"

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
// every bin, detection and band value bit for bit as the plain frame below,
// which rescans every neighbourhood from the bins and evaluates every per-bin
// function afresh.
namespace
{
    using Spectrum = std::vector<std::complex<float>>;

    struct PlainChannel
    {
        std::vector<float> detection;
        float bandEnergy[6] {};
        float bandDetection[6] {};
        float bandReductionDb[6] {};
        float referenceEnergy = 0.0f;
        float maxReductionDb = 0.0f;
    };

    float clamp01 (float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

    void plainFrame (const ResonanceSuppressor& suppressor, PlainChannel& channel, std::complex<float>* bins, int numBins)
    {
        using RS = ResonanceSuppressor;
        const auto& s = suppressor.settings;
        const double rate = suppressor.sampleRate;
        const auto fftSize = (double) suppressor.channels[0].engine.fftSize;
        const float threshold = 18.0f - 13.0f * s.resonanceSensitivity;
        const float ramp = 9.0f - 6.0f * s.resonanceSharpness;
        const int radius = RS::neighbourhoodRadius (s.resonanceSharpness, (float) (rate / fftSize));
        const auto frame = RS::makeHarshnessFrame (s, rate);

        double bandEnergy[6] {}, bandWeight[6] {}, referenceEnergy = 0.0, referenceWeight = 0.0;
        float maxReduction = 0.0f;
        const int last = numBins - 2;

        for (int i = 1; i <= last; ++i)
        {
            float p1 = 0.0f, p2 = 0.0f, p3 = 0.0f;

            for (int k = std::max (i - radius, 1); k <= std::min (i + radius, last); ++k)
            {
                if (k == i)
                    continue;

                const float v = hypotf (bins[k].real(), bins[k].imag());

                if (v > p1)      { p3 = p2; p2 = p1; p1 = v; }
                else if (v > p2) { p3 = p2; p2 = v; }
                else if (v > p3) { p3 = v; }
            }

            const float mag = hypotf (bins[i].real(), bins[i].imag());
            const float reference = ((p1 + p2) + p3) / 3.0f;
            const float target = clamp01 ((20.0f * log10f ((mag + 1e-9f) / (reference + 1e-9f)) - threshold) / ramp);
            const float previous = channel.detection[(size_t) i];
            const float c = target > previous ? suppressor.attackCoeff : suppressor.releaseCoeff;
            channel.detection[(size_t) i] = (1.0f - c) * target + c * previous;
            const float resonance = channel.detection[(size_t) i] * s.resonanceAmount * s.resonanceMaxReductionDb;

            const auto hz = (float) ((double) i * rate / fftSize);
            const int b = RS::harshnessBandIndex (hz, frame.lowHz, frame.highHz);
            const float w = RS::harshnessBandMembership (hz, frame.lowHz, frame.highHz, frame.nyquistHz);
            const double e = (double) mag * (double) mag;

            if (w > 0.0f)
            {
                bandEnergy[b] += (double) w * e;
                bandWeight[b] += (double) w;
            }

            if (w < 1.0f && hz >= frame.referenceFloorHz)
            {
                referenceEnergy += (1.0 - (double) w) * e;
                referenceWeight += 1.0 - (double) w;
            }

            const float harshness = w > 0.0f ? RS::harshnessFrequencyWeight (hz) * (w * channel.bandReductionDb[b]) : 0.0f;
            const float reduction = std::max (harshness, resonance);

            if (! juce::exactlyEqual (reduction, 0.0f))
            {
                const float gain = reduction < 100.0f ? powf (10.0f, -reduction * 0.05f) : 0.0f;
                bins[i] = { bins[i].real() * gain, bins[i].imag() * gain };
            }

            maxReduction = std::max (maxReduction, reduction);
        }

        channel.maxReductionDb = maxReduction;
        const float coeff = suppressor.bandEnergyCoeff;
        const float referenceMean = referenceWeight > 0.0 ? (float) (referenceEnergy / referenceWeight) : 0.0f;
        channel.referenceEnergy = (1.0f - coeff) * referenceMean + coeff * channel.referenceEnergy;

        for (int b = 0; b < 6; ++b)
        {
            const float mean = bandWeight[b] > 0.0 ? (float) (bandEnergy[b] / bandWeight[b]) : 0.0f;
            channel.bandEnergy[b] = (1.0f - coeff) * mean + coeff * channel.bandEnergy[b];
            const float level = 10.0f * log10f ((channel.bandEnergy[b] + 1e-12f) / (channel.referenceEnergy + 1e-12f));
            const float centreWeight = RS::harshnessFrequencyWeight (RS::harshnessBandCentre (b, frame.lowHz, frame.highHz));
            const float target = clamp01 ((level - (frame.baseThresholdDb - 6.0f * (centreWeight - 1.0f))) / 6.0f);
            const float c = target > channel.bandDetection[b] ? suppressor.bandRiseCoeff : suppressor.bandFallCoeff;
            channel.bandDetection[b] = (1.0f - c) * target + c * channel.bandDetection[b];
            channel.bandReductionDb[b] = channel.bandDetection[b] * s.harshnessAmount * s.harshnessMaxReductionDb;
        }
    }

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
        PlainChannel plain[2];

        for (auto& p : plain)
            p.detection.assign ((size_t) numBins, 0.0f);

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
            auto reference = input;

            suppressor.processFrame (suppressor.channels[ch], fast.data(), numBins);
            plainFrame (suppressor, plain[ch], reference.data(), numBins);

            const auto& c = suppressor.channels[ch];
            const auto& p = plain[ch];
            ASSERT_TRUE (sameBits (fast.data(), reference.data(), sizeof (float) * 2 * (size_t) numBins));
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
    PlainChannel plain;
    plain.detection.assign ((size_t) numBins, 0.0f);
    std::mt19937 rng (11);

    for (int frame = 0; frame < 4; ++frame)
    {
        auto input = makeSpectrum (numBins, rng, 5);
        input[100] = { std::numeric_limits<float>::quiet_NaN(), 0.0f };
        input[300] = { std::numeric_limits<float>::infinity(), 1.0f };
        auto fast = input;
        auto reference = input;

        suppressor.processFrame (suppressor.channels[0], fast.data(), numBins);
        plainFrame (suppressor, plain, reference.data(), numBins);

        ASSERT_TRUE (sameBits (fast.data(), reference.data(), sizeof (float) * 2 * (size_t) numBins)) << frame;
        ASSERT_TRUE (sameBits (suppressor.channels[0].detection.data(), plain.detection.data(), sizeof (float) * (size_t) numBins)) << frame;
    }
}
