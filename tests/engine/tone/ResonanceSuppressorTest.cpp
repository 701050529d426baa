/*
 * Exercises the spectral resonance and harshness suppressor one piece at a time. Each test calls
 * prepare with a sample rate and the Live or Studio flag, then setSettings, then feeds either a
 * ready-made spectrum to processFrame for one channel or audio to processChannels. Results are
 * read straight from the suppressor's public state: coefficients, per-bin detection, the six band
 * arrays and each channel's engine positions. One test runs processFrame beside
 * plain::suppressorFrame and requires identical bits. The static band helpers are checked against
 * hand-worked frequencies, weights and ramps.
 */
#include "engine/tone/ResonanceSuppressor.h"
#include "tests/helpers/PlainSuppressorFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <random>
#include <vector>

namespace
{
    using Spectrum = std::vector<std::complex<float>>;

    // Every bin gets the same magnitude, with the phase turning 0.37 rad per bin so that
    // reductions are checked on complex values, not only on real ones.
    Spectrum flatSpectrum (int numBins, float magnitude)
    {
        Spectrum bins ((size_t) numBins);

        for (int k = 0; k < numBins; ++k)
            bins[(size_t) k] = std::polar (magnitude, 0.37f * (float) k);

        return bins;
    }

    // Keeps the SuppressorSettings defaults for the resonance side and switches harshness off.
    SuppressorSettings resonanceOnly (float amount = 1.0f)
    {
        SuppressorSettings s;
        s.resonanceAmount = amount;
        s.harshnessAmount = 0.0f;
        return s;
    }

    // Sensitivity 1 makes the harshness base threshold 0 dB (see the silence test), and 700 to
    // 20000 Hz is the range whose band edges and centres are checked below.
    SuppressorSettings harshnessOnly (float amount = 1.0f)
    {
        SuppressorSettings s;
        s.resonanceAmount = 0.0f;
        s.harshnessAmount = amount;
        s.harshnessSensitivity = 1.0f;
        s.harshnessLowHz = 700.0f;
        s.harshnessHighHz = 20000.0f;
        return s;
    }

    // Gain change of one bin in dB, negative for a reduction. It is infinite or NaN when the bin
    // was zero, so it is only used on bins that started nonzero.
    float decibels (std::complex<float> after, std::complex<float> before)
    {
        return 20.0f * std::log10 (std::abs (after) / std::abs (before));
    }

    // Spectra with a wide dynamic range, narrow peaks (some adjacent), runs of
    // exactly equal magnitudes, zeros and a broad bump that drives the bands.
    Spectrum randomSpectrum (int numBins, std::mt19937& rng, int frame)
    {
        // Amplitudes from 0.01 to about 3.16; every value comes from the shared rng, so each seed
        // gives one fixed sequence of frames.
        std::uniform_real_distribution<float> levelDb (-40.0f, 10.0f);
        std::uniform_real_distribution<float> phase (-3.14159f, 3.14159f);
        // Each of cases 0, 1 and 2 below hits about one bin in forty.
        std::uniform_int_distribution<int> feature (0, 39);
        Spectrum bins ((size_t) numBins);

        // With 40 frames per case this makes frames 16 and 33 silent; they draw no random numbers,
        // so the frames after them still follow the seed.
        if (frame % 17 == 16)
            return bins; // a silent frame now and then

        for (int k = 0; k < numBins; ++k)
        {
            float magnitude = std::pow (10.0f, levelDb (rng) / 20.0f);
            float angle = phase (rng);

            switch (feature (rng))
            {
                case 0: magnitude *= 300.0f; break;              // resonance
                case 1: magnitude = 1.0f; angle = 0.0f; break;  // exact ties
                case 2: magnitude = 0.0f; break;
                default: break;
            }

            // A steady bump over a fifth of the spectrum, a steady peak pair.
            if (k > numBins / 5 && k < 2 * numBins / 5)
                magnitude *= 20.0f;

            // The pair overrides the random level, so for 513 bins bins 171 and 172 sit at 500 in
            // every non-silent frame.
            if (k == numBins / 3 || k == numBins / 3 + 1)
                magnitude = 500.0f;

            bins[(size_t) k] = std::polar (magnitude, angle);
        }

        return bins;
    }

    // Compares stored bits, which is stricter than == on floats: +0 and -0 differ here.
    bool bitwiseEqual (const float* a, const float* b, size_t count)
    {
        return std::memcmp (a, b, count * sizeof (float)) == 0;
    }
}

//==============================================================================
TEST (ResonanceSuppressor, PrepareSetsTheFrameConstants)
{
    struct Case
    {
        double sampleRate;
        bool studio;
        int fftSize, numBins;
        double hopMs;
        float energy, rise, fall, attack, release;
    };

    // hopMs is a quarter of the transform length in ms, 256 / 48000 and 512 / 44100. The attack
    // and release values match exp (-hopMs / 50) and exp (-hopMs / 120), the energy, rise and fall
    // values exp (-hopMs / T) with T of 250, 400 and 700 ms; the tolerance allows for rounding to
    // five decimals.
    const Case cases[] = {
        { 48000.0, false, 1024, 513, 5.3333, 0.97889f, 0.98676f, 0.99241f, 0.89883f, 0.95653f },
        { 44100.0, true, 2048, 1025, 11.61, 0.95462f, 0.97139f, 0.98355f, 0.79279f, 0.90778f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.sampleRate << (c.studio ? " Studio" : " Live"));

        ResonanceSuppressor suppressor;
        suppressor.prepare (c.sampleRate, c.studio);

        EXPECT_EQ (suppressor.sampleRate, c.sampleRate);
        EXPECT_NEAR (suppressor.hopMs, c.hopMs, 1.0e-3);
        EXPECT_NEAR (suppressor.bandEnergyCoeff, c.energy, 6.0e-6f);
        EXPECT_NEAR (suppressor.bandRiseCoeff, c.rise, 6.0e-6f);
        EXPECT_NEAR (suppressor.bandFallCoeff, c.fall, 6.0e-6f);
        EXPECT_NEAR (suppressor.attackCoeff, c.attack, 6.0e-6f);
        EXPECT_NEAR (suppressor.releaseCoeff, c.release, 6.0e-6f);

        // Both channels share the constants but each owns an engine and a detection array sized to
        // the bin count, fftSize / 2 + 1.
        for (const auto& channel : suppressor.channels)
        {
            EXPECT_EQ (channel.engine.fftSize, c.fftSize);
            EXPECT_EQ (channel.engine.hopSize, c.fftSize / 4);
            EXPECT_EQ (channel.detection.size(), (size_t) c.numBins);
        }
    }
}

TEST (ResonanceSuppressor, SetSettingsDerivesAttackAndReleaseWithAOneMillisecondFloor)
{
    ResonanceSuppressor suppressor;
    suppressor.prepare (48000.0, false);

    SuppressorSettings s;
    s.resonanceAttackMs = 30.0f;
    s.resonanceReleaseMs = 80.0f;
    suppressor.setSettings (s);
    // Compared with EXPECT_EQ, so the coefficient must come out exactly as exp of the double
    // ratio, then rounded to float.
    EXPECT_EQ (suppressor.attackCoeff, (float) std::exp (-suppressor.hopMs / 30.0));
    EXPECT_EQ (suppressor.releaseCoeff, (float) std::exp (-suppressor.hopMs / 80.0));
    EXPECT_EQ (suppressor.settings.resonanceAttackMs, 30.0f);

    // Times under 1 ms, negative ones included, act as 1 ms; a negative time would otherwise give
    // a coefficient above 1.
    s.resonanceAttackMs = 0.25f;
    s.resonanceReleaseMs = -3.0f;
    suppressor.setSettings (s);
    EXPECT_EQ (suppressor.attackCoeff, (float) std::exp (-suppressor.hopMs));
    EXPECT_EQ (suppressor.releaseCoeff, (float) std::exp (-suppressor.hopMs));
}

TEST (ResonanceSuppressor, NeighbourhoodRadiusFollowsSharpnessAndBinSpacing)
{
    struct Case
    {
        double sampleRate;
        int fftSize;
        int radius[3]; // at sharpness 0, 0.5, 1
    };

    // At 48 kHz, halving the bin spacing from 46.875 to 23.4375 Hz roughly doubles the radius.
    // Raising sharpness narrows it, and at 192 kHz it stays at 2 for both 0.5 and 1.
    const Case cases[] = {
        { 48000.0, 1024, { 12, 9, 6 } },
        { 48000.0, 2048, { 23, 17, 11 } },
        { 44100.0, 1024, { 13, 9, 6 } },
        { 192000.0, 1024, { 3, 2, 2 } },
    };

    for (const auto& c : cases)
    {
        const auto binHz = (float) (c.sampleRate / c.fftSize);
        EXPECT_EQ (ResonanceSuppressor::neighbourhoodRadius (0.0f, binHz), c.radius[0]) << c.sampleRate << " / " << c.fftSize;
        EXPECT_EQ (ResonanceSuppressor::neighbourhoodRadius (0.5f, binHz), c.radius[1]) << c.sampleRate << " / " << c.fftSize;
        EXPECT_EQ (ResonanceSuppressor::neighbourhoodRadius (1.0f, binHz), c.radius[2]) << c.sampleRate << " / " << c.fftSize;
    }

    // Bin widths of 1 Hz and of 0 Hz both give 48 bins, so the radius has an upper limit and a
    // zero width does not blow up.
    EXPECT_EQ (ResonanceSuppressor::neighbourhoodRadius (0.0f, 1.0f), 48);
    EXPECT_EQ (ResonanceSuppressor::neighbourhoodRadius (0.0f, 0.0f), 48);
}

TEST (ResonanceSuppressor, ABinTwentyDecibelsAboveFlatNeighboursIsDetectedAndReduced)
{
    ResonanceSuppressor suppressor;
    suppressor.prepare (48000.0, false);
    suppressor.setSettings (resonanceOnly()); // sensitivity 0.5, sharpness 0.5, attack 50 ms, 16 dB

    // Peaks next to DC, in the middle and next to Nyquist; DC and Nyquist are
    // huge, which would hide the outer peaks if they counted as neighbours.
    auto makeSpectrum = []
    {
        // DC and Nyquist are real values of 1000 and -1000; both must come out unchanged.
        auto bins = flatSpectrum (513, 1.0f);
        bins[0] = 1000.0f;
        bins[512] = -1000.0f;

        // Ten times the flat level puts each peak 20 dB above its neighbours.
        for (const int peak : { 1, 100, 511 })
            bins[(size_t) peak] *= 10.0f;

        return bins;
    };

    const auto input = makeSpectrum();
    auto bins = input;
    // processFrame changes bins in place and updates the channel's detection and its reduction
    // read-out.
    suppressor.processFrame (suppressor.channels[0], bins.data(), 513);

    const auto& channel = suppressor.channels[0];
    // One frame of attack smoothing from 0 toward a full target gives 1 - 0.89883 = 0.10117, and
    // 0.10117 * 16 dB = 1.619 dB, the figures checked below.
    const float expectedDb = (1.0f - suppressor.attackCoeff) * 16.0f;
    EXPECT_NEAR (channel.currentMaxReductionDb.load(), 1.619f, 5.0e-4f);

    for (const int peak : { 1, 100, 511 })
    {
        EXPECT_NEAR (channel.detection[(size_t) peak], 0.10117f, 5.0e-6f) << "bin " << peak;
        EXPECT_NEAR (decibels (bins[(size_t) peak], input[(size_t) peak]), -expectedDb, 1.0e-4f) << "bin " << peak;
    }

    // Every other bin, DC and Nyquist included, is untouched.
    for (int k = 0; k < 513; ++k)
    {
        if (k != 1 && k != 100 && k != 511)
        {
            ASSERT_EQ (bins[(size_t) k], input[(size_t) k]) << "bin " << k;
            ASSERT_EQ (channel.detection[(size_t) k], 0.0f) << "bin " << k;
        }
    }

    // The detection approaches 1 frame by frame: 1 - a^n.
    for (int frame = 2; frame <= 60; ++frame)
    {
        // The input is rebuilt each frame, so the target stays full and the smoothed detection
        // follows 1 - a^n; after 60 frames that is about 0.998.
        bins = makeSpectrum();
        suppressor.processFrame (suppressor.channels[0], bins.data(), 513);
        ASSERT_NEAR (channel.detection[100], 1.0f - std::pow (suppressor.attackCoeff, (float) frame), 2.0e-6f);
    }

    EXPECT_GT (channel.detection[100], 0.99f);
    // The read-out is the largest per-bin reduction, detection times the 16 dB maximum.
    EXPECT_NEAR (channel.currentMaxReductionDb.load(), 16.0f * channel.detection[100], 1.0e-4f);
}

TEST (ResonanceSuppressor, AFlatSpectrumIsLeftAlone)
{
    ResonanceSuppressor suppressor;
    suppressor.prepare (48000.0, false);
    suppressor.setSettings (resonanceOnly());

    const auto input = flatSpectrum (513, 0.5f);
    auto bins = input;
    suppressor.processFrame (suppressor.channels[0], bins.data(), 513);

    // With nothing detected the bins come back bit for bit equal, not just close.
    EXPECT_EQ (bins, input);
    EXPECT_EQ (suppressor.channels[0].currentMaxReductionDb.load(), 0.0f);

    for (const auto d : suppressor.channels[0].detection)
        ASSERT_EQ (d, 0.0f);
}

TEST (ResonanceSuppressor, OnlyNeighboursWithinTheRadiusCount)
{
    // At 48 kHz Live with sharpness 0.5 the radius is 9 bins. A bin 20 dB above
    // the floor has a loud bin 9 or 10 bins away: inside, it lifts the mean of
    // the three strongest neighbours to 4 and the peak stands only 8 dB out.
    for (const int distance : { 9, 10 })
    {
        ResonanceSuppressor suppressor;
        suppressor.prepare (48000.0, false);
        suppressor.setSettings (resonanceOnly());

        auto bins = flatSpectrum (513, 1.0f);
        bins[200] *= 10.0f;
        bins[(size_t) (200 + distance)] *= 10.0f;
        suppressor.processFrame (suppressor.channels[0], bins.data(), 513);

        // At distance 10 the second peak is outside the radius, so bin 200 stands 20 dB over a
        // flat neighbourhood and gets one attack step toward full detection.
        const float expected = distance == 9 ? 0.0f : 1.0f - suppressor.attackCoeff;
        EXPECT_NEAR (suppressor.channels[0].detection[200], expected, 1.0e-6f) << "distance " << distance;
    }
}

TEST (ResonanceSuppressor, TheUpperOfTwoAdjacentResonancesSeesTheLowerOneReduced)
{
    // Bin 100 at 60 dB, bin 101 at 40 dB over a floor at 0 dB. Bin 100 is
    // reduced by almost 24 dB before bin 101 is measured; against the
    // unreduced neighbour bin 101 would stand 10 dB below its reference.
    ResonanceSuppressor suppressor;
    suppressor.prepare (48000.0, false);

    auto s = resonanceOnly();
    s.resonanceSensitivity = 1.0f; // threshold 5 dB
    s.resonanceSharpness = 1.0f;   // ramp 3 dB, radius 6 bins
    s.resonanceAttackMs = 0.0f;    // acts as 1 ms: almost full detection in one frame
    s.resonanceMaxReductionDb = 24.0f;
    suppressor.setSettings (s);

    const auto input = [] {
        auto b = flatSpectrum (513, 1.0f);
        b[100] *= 1000.0f;
        b[101] *= 100.0f;
        return b;
    }();
    auto bins = input;
    suppressor.processFrame (suppressor.channels[0], bins.data(), 513);

    // With a 1 ms attack the coefficient is exp (-5.333), about 0.0048, so full detection is about
    // 0.995 and the reduction about 23.9 dB. Reduced that far, bin 100 drops to about 64 in
    // amplitude; the three strongest neighbours of bin 101 then average about 22, and bin 101 at
    // 100 stands about 13 dB above them.
    const float fullDetection = 1.0f - suppressor.attackCoeff;
    const auto& detection = suppressor.channels[0].detection;
    EXPECT_NEAR (detection[100], fullDetection, 1.0e-6f);
    EXPECT_NEAR (detection[101], fullDetection, 1.0e-6f);
    EXPECT_NEAR (decibels (bins[100], input[100]), -24.0f * fullDetection, 1.0e-3f);
    EXPECT_NEAR (decibels (bins[101], input[101]), -24.0f * fullDetection, 1.0e-3f);
}

TEST (ResonanceSuppressor, MatchesTheNaiveNeighbourhoodScanBitForBit)
{
    struct Case
    {
        double sampleRate;
        bool studio;
        SuppressorSettings settings;
    };

    // Aggregate initialisation, so the parameter order must follow the field order of
    // SuppressorSettings.
    auto make = [] (float resAmount, float sens, float sharp, float attack, float release, float maxRed,
                    float harshAmount, float harshSens, float harshMax, float lo, float hi)
    {
        return SuppressorSettings { resAmount, sens, sharp, attack, release, maxRed,
                                    harshAmount, harshSens, harshMax, lo, hi };
    };

    // The cases take in Studio and Live, 16 to 192 kHz, a high edge below the low edge, a zero
    // resonance amount, a low edge exactly on bin 20 at 48 kHz, a range above Nyquist, zero attack
    // and release, and very large maximum reductions.
    const Case cases[] = {
        { 48000.0, false, make (1.0f, 0.5f, 0.5f, 50.0f, 120.0f, 16.0f, 0.7f, 0.8f, 8.25f, 700.0f, 20000.0f) },
        { 44100.0, true, make (0.6f, 1.0f, 0.0f, 5.0f, 20.0f, 24.0f, 1.0f, 1.0f, 24.0f, 2000.0f, 8000.0f) },
        { 192000.0, false, make (1.0f, 0.9f, 1.0f, 1.0f, 500.0f, 24.0f, 0.5f, 0.7f, 12.0f, 6000.0f, 1000.0f) },
        { 48000.0, false, make (0.0f, 0.7f, 0.3f, 30.0f, 80.0f, 24.0f, 1.0f, 1.0f, 24.0f, 10.0f, 24000.0f) },
        { 48000.0, false, make (0.4f, 0.6f, 0.6f, 40.0f, 100.0f, 20.0f, 1.0f, 0.9f, 20.0f, 937.5f, 9000.0f) },
        { 16000.0, false, make (1.0f, 0.5f, 0.5f, 50.0f, 120.0f, 16.0f, 1.0f, 1.0f, 24.0f, 2000.0f, 20000.0f) },
        { 96000.0, true, make (1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 150.0f, 1.0f, 1.0f, 60.0f, 200.0f, 3000.0f) },
    };

    int framesWithReduction = 0;
    int zeroedBins = 0;

    for (size_t c = 0; c < std::size (cases); ++c)
    {
        SCOPED_TRACE (testing::Message() << "case " << c);

        ResonanceSuppressor suppressor;
        suppressor.prepare (cases[c].sampleRate, cases[c].studio);
        suppressor.setSettings (cases[c].settings);

        const int numBins = suppressor.channels[0].engine.numBins;
        // The plain frame keeps its own channel state but reads the suppressor's settings and
        // coefficients. Both states start at zero and carry across all 40 frames, so every
        // smoothing history must agree as well as every output.
        plain::SuppressorChannelState reference (numBins);

        // A fixed seed per case keeps any failure reproducible.
        std::mt19937 rng ((unsigned) c + 1);

        for (int frame = 0; frame < 40; ++frame)
        {
            const auto input = randomSpectrum (numBins, rng, frame);
            auto fast = input;
            auto slow = input;

            suppressor.processFrame (suppressor.channels[0], fast.data(), numBins);
            plain::suppressorFrame (suppressor, reference, slow.data(), numBins);

            const auto& channel = suppressor.channels[0];
            ASSERT_TRUE (bitwiseEqual (reinterpret_cast<const float*> (fast.data()),
                                       reinterpret_cast<const float*> (slow.data()), 2 * (size_t) numBins)) << "frame " << frame;
            ASSERT_TRUE (bitwiseEqual (channel.detection.data(), reference.detection.data(), (size_t) numBins)) << "frame " << frame;
            // Six harshness bands per channel.
            ASSERT_TRUE (bitwiseEqual (channel.bandEnergy, reference.bandEnergy, 6)) << "frame " << frame;
            ASSERT_TRUE (bitwiseEqual (channel.bandDetection, reference.bandDetection, 6)) << "frame " << frame;
            ASSERT_TRUE (bitwiseEqual (channel.bandReductionDb, reference.bandReductionDb, 6)) << "frame " << frame;
            ASSERT_TRUE (bitwiseEqual (&channel.referenceEnergy, &reference.referenceEnergy, 1)) << "frame " << frame;
            ASSERT_EQ (channel.currentMaxReductionDb.load(), reference.maxReductionDb) << "frame " << frame;

            if (reference.maxReductionDb > 0.0f)
                ++framesWithReduction;

            // DC and Nyquist are left out of the count of bins reduced to exactly zero.
            for (size_t k = 1; k + 1 < (size_t) numBins; ++k)
                zeroedBins += (input[k] != std::complex<float>() && slow[k] == std::complex<float>()) ? 1 : 0;
        }
    }

    // The comparison covered frames that reduced bins, down to silence.
    EXPECT_GT (framesWithReduction, 150);
    EXPECT_GT (zeroedBins, 0);
}

//==============================================================================
TEST (ResonanceSuppressor, ProcessChannelsDoesNothingWhileBothAmountsAreZero)
{
    ResonanceSuppressor suppressor;
    suppressor.prepare (48000.0, false);

    // With both amounts zero processChannels must leave the audio as it is, with no added latency.
    SuppressorSettings s;
    s.resonanceAmount = 0.0f;
    s.harshnessAmount = 0.0f;
    suppressor.setSettings (s);

    juce::AudioBuffer<float> buffer (2, 600);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 600; ++i)
            buffer.setSample (ch, i, std::sin (0.01f * (float) (i + ch)));

    juce::AudioBuffer<float> original (buffer);
    suppressor.processChannels (buffer);

    for (int ch = 0; ch < 2; ++ch)
    {
        for (int i = 0; i < 600; ++i)
            ASSERT_EQ (buffer.getSample (ch, i), original.getSample (ch, i));

        // The engines did not even take the samples in: write position and frame counter stay at
        // 0.
        EXPECT_EQ (suppressor.channels[ch].engine.inputWritePos, 0);
        EXPECT_EQ (suppressor.channels[ch].engine.samplesSinceFrame, 0);
    }
}

TEST (ResonanceSuppressor, ProcessChannelsRunsEachChannelWithItsOwnState)
{
    // A sustained tone on channel 0 only, with a sharp and sensitive setting:
    // channel 0 reports a reduction, silent channel 1 none.
    ResonanceSuppressor suppressor;
    suppressor.prepare (48000.0, false);

    // Full sensitivity and sharpness make a pure tone stand far above its neighbours.
    auto s = resonanceOnly();
    s.resonanceSensitivity = 1.0f;
    s.resonanceSharpness = 1.0f;
    suppressor.setSettings (s);

    juce::AudioBuffer<float> buffer (2, 480);
    int t = 0;

    for (int block = 0; block < 100; ++block)
    {
        buffer.clear();

        // 1031.25 Hz is 22 * 46.875, so the tone falls exactly on bin 22 at 48 kHz with 1024 bins;
        // 100 blocks of 480 make one second.
        for (int i = 0; i < 480; ++i, ++t)
            buffer.setSample (0, i, 0.5f * std::sin (2.0f * juce::MathConstants<float>::pi * 1031.25f * (float) t / 48000.0f));

        suppressor.processChannels (buffer);
    }

    EXPECT_GT (suppressor.channels[0].currentMaxReductionDb.load(), 10.0f);
    EXPECT_EQ (suppressor.channels[1].currentMaxReductionDb.load(), 0.0f);

    // A silent channel comes out exactly silent, not just quiet.
    for (int i = 0; i < 480; ++i)
        ASSERT_EQ (buffer.getSample (1, i), 0.0f);

    // Both engines advanced by the same number of samples.
    EXPECT_EQ (suppressor.channels[0].engine.inputWritePos, suppressor.channels[1].engine.inputWritePos);
    EXPECT_NE (suppressor.channels[0].engine.inputWritePos, 0);

    // The same signal on both channels gives the same output on both.
    suppressor.reset();
    juce::AudioBuffer<float> same (2, 4000);

    for (int i = 0; i < 4000; ++i)
        for (int ch = 0; ch < 2; ++ch)
            same.setSample (ch, i, 0.3f * std::sin (0.137f * (float) i) + 0.01f * std::sin (0.91f * (float) i));

    suppressor.processChannels (same);

    for (int i = 0; i < 4000; ++i)
        ASSERT_EQ (same.getSample (0, i), same.getSample (1, i)) << "sample " << i;
}

TEST (ResonanceSuppressor, AOneChannelBufferLeavesTheSecondChannelAsItWas)
{
    ResonanceSuppressor suppressor;
    suppressor.prepare (48000.0, false);
    suppressor.setSettings (resonanceOnly());

    juce::AudioBuffer<float> mono (1, 1000);

    for (int i = 0; i < 1000; ++i)
        mono.setSample (0, i, std::sin (0.05f * (float) i));

    suppressor.processChannels (mono);

    // Only channel 0 advanced; its write position wraps in a ring of 1024 samples, so after 1000
    // samples it is at 1000.
    EXPECT_EQ (suppressor.channels[0].engine.inputWritePos, 1000 % 1024);
    EXPECT_EQ (suppressor.channels[1].engine.inputWritePos, 0);
    EXPECT_EQ (suppressor.channels[1].engine.samplesSinceFrame, 0);

    // A buffer with no channels changes no state.
    juce::AudioBuffer<float> none (0, 0);
    suppressor.processChannels (none);
    EXPECT_EQ (suppressor.channels[0].engine.inputWritePos, 1000 % 1024);
}

TEST (ResonanceSuppressor, ProcessedAudioIsTheInputDelayedWhileNothingIsDetected)
{
    // Low-level broadband noise has no bin far above its neighbours at a
    // sensitivity of 0: the output is the input delayed by the transform size.
    ResonanceSuppressor suppressor;
    suppressor.prepare (44100.0, true);

    auto s = resonanceOnly();
    s.resonanceSensitivity = 0.0f;
    s.harshnessAmount = 0.0f;
    suppressor.setSettings (s);

    // 2048 at 44.1 kHz in Studio.
    const int n = suppressor.channels[0].engine.fftSize;
    std::mt19937 rng (7);
    std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
    std::vector<float> input (3 * (size_t) n);

    for (auto& x : input)
        x = dist (rng);

    juce::AudioBuffer<float> buffer (1, (int) input.size());
    std::copy (input.begin(), input.end(), buffer.getWritePointer (0));
    suppressor.processChannels (buffer);

    // The first n samples are the pipeline filling and are not checked; from then on the
    // overlap-add reproduces the input within float rounding.
    for (size_t t = (size_t) n; t < input.size(); ++t)
        ASSERT_NEAR (buffer.getSample (0, (int) t), input[t - (size_t) n], 1.0e-6f) << "sample " << t;
}

TEST (ResonanceSuppressor, ResetClearsSignalAndDetectionButKeepsTheConfiguration)
{
    ResonanceSuppressor suppressor;
    suppressor.prepare (48000.0, false);
    auto s = harshnessOnly();
    s.resonanceAmount = 1.0f;
    suppressor.setSettings (s);

    juce::AudioBuffer<float> buffer (2, 5000);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 5000; ++i)
            buffer.setSample (ch, i, 0.5f * std::sin (0.3f * (float) i) + 0.2f * std::sin (0.011f * (float) i));

    suppressor.processChannels (buffer);
    ASSERT_GT (suppressor.channels[0].currentMaxReductionDb.load(), 0.0f);

    // Kept to show that reset does not recompute or clear the coefficients.
    const auto attack = suppressor.attackCoeff;
    suppressor.reset();

    for (const auto& channel : suppressor.channels)
    {
        EXPECT_EQ (channel.currentMaxReductionDb.load(), 0.0f);
        EXPECT_EQ (channel.referenceEnergy, 0.0f);
        EXPECT_EQ (channel.engine.inputWritePos, 0);
        // The detection array keeps its size; only its values are cleared.
        EXPECT_EQ (channel.detection.size(), 513u);

        for (const auto d : channel.detection)
            ASSERT_EQ (d, 0.0f);

        for (int b = 0; b < 6; ++b)
        {
            EXPECT_EQ (channel.bandEnergy[b], 0.0f);
            EXPECT_EQ (channel.bandDetection[b], 0.0f);
            EXPECT_EQ (channel.bandReductionDb[b], 0.0f);
        }
    }

    EXPECT_EQ (suppressor.attackCoeff, attack);
    EXPECT_EQ (suppressor.settings.harshnessSensitivity, 1.0f);
    EXPECT_EQ (suppressor.channels[0].engine.fftSize, 1024);
}

//==============================================================================
TEST (HarshnessBands, FrequencyWeight)
{
    struct Case
    {
        float hz, weight, tolerance;
    };

    // The expected weights are 0.7 up to 700 Hz, rise to 2.0 at 2400, stay at 2.0 to 3600, fall to
    // 0.8 at 8000 and rise to 2.2 at 16000 and above. 1550, 5800 and 12000 Hz are the midpoints of
    // their spans and get the average of the two end weights; 1000 Hz lies below a straight line,
    // as a curve that eases in.
    const Case cases[] = {
        { 0.0f, 0.7f, 0.0f },      { 700.0f, 0.7f, 0.0f },     { 1000.0f, 0.8072f, 1.0e-4f },
        { 1550.0f, 1.35f, 1.0e-5f }, { 2000.0f, 1.818f, 1.0e-3f }, { 2400.0f, 2.0f, 0.0f },
        { 3000.0f, 2.0f, 0.0f },   { 3600.0f, 2.0f, 0.0f },    { 5800.0f, 1.4f, 1.0e-5f },
        { 8000.0f, 0.8f, 0.0f },   { 12000.0f, 1.5f, 1.0e-5f }, { 16000.0f, 2.2f, 0.0f },
        { 22000.0f, 2.2f, 0.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (ResonanceSuppressor::harshnessFrequencyWeight (c.hz), c.weight, c.tolerance) << c.hz << " Hz";

    // smoothMap maps the midpoint of the input range to the midpoint of the output range and
    // clamps outside it.
    EXPECT_EQ (smoothMap (5.0f, 0.0f, 10.0f, 1.0f, 3.0f), 2.0f);
    EXPECT_EQ (smoothMap (-1.0f, 0.0f, 10.0f, 1.0f, 3.0f), 1.0f);
    EXPECT_EQ (smoothMap (11.0f, 0.0f, 10.0f, 1.0f, 3.0f), 3.0f);
}

TEST (HarshnessBands, EdgesCentresAndWeightsOfTheMacroRange)
{
    const float lo = 700.0f, hi = 20000.0f;
    // The edges split 700 to 20000 Hz into six equal steps on a log scale: 700 * (20000 /
    // 700)^(1/6) is about 1223.9. Each centre is the geometric mean of its band's edges, sqrt (700
    // * 1223.9) about 925.6.
    const float edges[] = { 1223.9f, 2140.0f, 3741.7f, 6542.1f, 11438.6f };
    const float centres[] = { 925.6f, 1618.4f, 2829.7f, 4947.6f, 8650.6f, 15125.2f };
    const float centreWeights[] = { 0.7626f, 1.4283f, 2.0f, 1.7313f, 0.8263f, 2.1534f };
    // A band's threshold moves by -6 dB per unit of weight above 1, so band 2 with weight 2.0
    // lowers it by 6 dB and band 0 with 0.7626 raises it by 1.42 dB.
    const float thresholdOffsets[] = { 1.42f, -2.57f, -6.0f, -4.39f, 1.04f, -6.92f };

    for (int b = 0; b < 5; ++b)
    {
        // Just below and just above each edge, to check the boundary without resting on exact
        // float equality.
        EXPECT_EQ (ResonanceSuppressor::harshnessBandIndex (edges[b] * 0.999f, lo, hi), b) << "edge " << b;
        EXPECT_EQ (ResonanceSuppressor::harshnessBandIndex (edges[b] * 1.001f, lo, hi), b + 1) << "edge " << b;
    }

    for (int b = 0; b < 6; ++b)
    {
        const float centre = ResonanceSuppressor::harshnessBandCentre (b, lo, hi);
        const float weight = ResonanceSuppressor::harshnessFrequencyWeight (centre);
        EXPECT_NEAR (centre, centres[b], 0.05f) << "band " << b;
        EXPECT_NEAR (weight, centreWeights[b], 1.0e-4f) << "band " << b;
        EXPECT_NEAR (-6.0f * (weight - 1.0f), thresholdOffsets[b], 0.005f) << "band " << b;
        EXPECT_EQ (ResonanceSuppressor::harshnessBandIndex (centre, lo, hi), b);
    }

    // At or below lo band 0, at or above hi band 5.
    EXPECT_EQ (ResonanceSuppressor::harshnessBandIndex (0.0f, lo, hi), 0);
    EXPECT_EQ (ResonanceSuppressor::harshnessBandIndex (700.0f, lo, hi), 0);
    EXPECT_EQ (ResonanceSuppressor::harshnessBandIndex (20000.0f, lo, hi), 5);
    EXPECT_EQ (ResonanceSuppressor::harshnessBandIndex (24000.0f, lo, hi), 5);
}

TEST (HarshnessBands, MembershipRampsAtBothEdges)
{
    struct Case
    {
        float hz, lo, hi, nyquist, membership;
    };

    // Both ramps are linear: the lower one runs from lo - 140 to lo + 140, giving 0.5 at lo and
    // 0.25 at 630 Hz. The upper ramp widths fit the smaller of 0.2 * hi and 0.3 * (Nyquist - hi):
    // 1200 at 48 kHz, 615 at 44.1 kHz and 4000 at 96 kHz.
    const Case cases[] = {
        // Lower ramp of 140 Hz either side of 700 Hz.
        { 500.0f, 700.0f, 20000.0f, 24000.0f, 0.0f },
        { 560.0f, 700.0f, 20000.0f, 24000.0f, 0.0f },
        { 630.0f, 700.0f, 20000.0f, 24000.0f, 0.25f },
        { 700.0f, 700.0f, 20000.0f, 24000.0f, 0.5f },
        { 840.0f, 700.0f, 20000.0f, 24000.0f, 1.0f },
        // Upper ramp of 1200 Hz at 48 kHz, 615 Hz at 44.1 kHz, 4000 Hz at 96 kHz.
        { 18800.0f, 700.0f, 20000.0f, 24000.0f, 1.0f },
        { 20000.0f, 700.0f, 20000.0f, 24000.0f, 0.5f },
        { 21200.0f, 700.0f, 20000.0f, 24000.0f, 0.0f },
        { 19385.0f, 700.0f, 20000.0f, 22050.0f, 1.0f },
        { 20615.0f, 700.0f, 20000.0f, 22050.0f, 0.0f },
        { 16000.0f, 700.0f, 20000.0f, 48000.0f, 1.0f },
        { 22000.0f, 700.0f, 20000.0f, 48000.0f, 0.25f },
        { 24000.0f, 700.0f, 20000.0f, 48000.0f, 0.0f },
        // hi above Nyquist: a ramp of 1 Hz, so every bin up to Nyquist is fully inside.
        { 16000.0f, 2000.0f, 20000.0f, 16000.0f, 1.0f },
        { 8000.0f, 2000.0f, 20000.0f, 8000.0f, 1.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (ResonanceSuppressor::harshnessBandMembership (c.hz, c.lo, c.hi, c.nyquist), c.membership, 1.0e-6f)
            << c.hz << " Hz in " << c.lo << ".." << c.hi << ", Nyquist " << c.nyquist;
}

TEST (HarshnessBands, FrameQuantitiesLimitDegenerateRanges)
{
    struct Case
    {
        float lowHz, highHz;
        double sampleRate;
        float lo, hi, lowerRamp, upperRamp;
    };

    // lowHz is raised to at least 20 Hz and highHz to at least lowHz + 200. The lower ramp is 0.2
    // * lo. Once hi reaches Nyquist the upper ramp is 1 Hz.
    const Case cases[] = {
        { 700.0f, 20000.0f, 44100.0, 700.0f, 20000.0f, 140.0f, 615.0f },
        { 700.0f, 20000.0f, 48000.0, 700.0f, 20000.0f, 140.0f, 1200.0f },
        { 700.0f, 20000.0f, 96000.0, 700.0f, 20000.0f, 140.0f, 4000.0f },
        { 6000.0f, 1000.0f, 48000.0, 6000.0f, 6200.0f, 1200.0f, 1240.0f }, // high edge below low edge
        { 10.0f, 100.0f, 48000.0, 20.0f, 220.0f, 4.0f, 44.0f },            // low edge raised to 20 Hz
        { 2.0f, 20000.0f, 32000.0, 20.0f, 20000.0f, 4.0f, 1.0f },           // hi above Nyquist
    };

    for (const auto& c : cases)
    {
        SuppressorSettings s;
        s.harshnessLowHz = c.lowHz;
        s.harshnessHighHz = c.highHz;
        s.harshnessSensitivity = 0.25f;
        const auto frame = ResonanceSuppressor::makeHarshnessFrame (s, c.sampleRate);

        SCOPED_TRACE (testing::Message() << c.lowHz << ".." << c.highHz << " at " << c.sampleRate);
        EXPECT_EQ (frame.lowHz, c.lo);
        EXPECT_EQ (frame.highHz, c.hi);
        EXPECT_NEAR (frame.lowerRampHz, c.lowerRamp, 1.0e-3f);
        EXPECT_NEAR (frame.upperRampHz, c.upperRamp, 1.0e-3f);
        // Sensitivity 0.25 gives 7.5 dB, and sensitivity 1 gives 0 dB in the next test: 10 dB
        // times (1 - sensitivity) fits both.
        EXPECT_EQ (frame.referenceFloorHz, 0.75f * c.lo);
        EXPECT_EQ (frame.baseThresholdDb, 7.5f);
        EXPECT_EQ (frame.nyquistHz, (float) (c.sampleRate * 0.5));
    }

    // The six bands of the degenerate range divide 6000 to 6200 Hz.
    EXPECT_NEAR (ResonanceSuppressor::harshnessBandCentre (0, 6000.0f, 6200.0f), 6016.4f, 0.05f);
    EXPECT_NEAR (ResonanceSuppressor::harshnessBandCentre (5, 6000.0f, 6200.0f), 6183.1f, 0.05f);
    EXPECT_EQ (ResonanceSuppressor::harshnessBandIndex (6100.0f, 6000.0f, 6200.0f), 3);
}

TEST (HarshnessBands, SilenceDetectsBandsWhoseThresholdIsBelowZero)
{
    // Sensitivity 1: base threshold 0 dB. Silent bands and reference give a
    // level of 0 dB, so each band's target is clamp (-threshold / 6).
    ResonanceSuppressor suppressor;
    suppressor.prepare (48000.0, false);
    suppressor.setSettings (harshnessOnly());

    auto& channel = suppressor.channels[0];
    Spectrum bins (513);
    suppressor.processFrame (channel, bins.data(), 513);

    // Band reductions worked out in one frame are only applied to the bins of the next one.
    EXPECT_EQ (channel.currentMaxReductionDb.load(), 0.0f); // nothing applied in the first frame

    // One rise step from zero toward the target.
    const float rise = 1.0f - suppressor.bandRiseCoeff;
    const float thresholds[] = { 1.42f, -2.57f, -6.0f, -4.39f, 1.04f, -6.92f };

    for (int b = 0; b < 6; ++b)
    {
        // Bands 0 and 4 have positive thresholds and get target 0; band 2 at -6 dB gets target 1.
        const float target = std::clamp (-thresholds[b] / 6.0f, 0.0f, 1.0f);
        EXPECT_NEAR (channel.bandDetection[b], rise * target, 2.0e-5f) << "band " << b;
        // The band reduction is detection times amount (1 here) times the harshness maximum.
        EXPECT_EQ (channel.bandReductionDb[b], channel.bandDetection[b] * 1.0f * suppressor.settings.harshnessMaxReductionDb) << "band " << b;
        EXPECT_EQ (channel.bandEnergy[b], 0.0f);
    }

    // The next frame applies the reductions: silent bins stay 0 but the read-out rises.
    suppressor.processFrame (channel, bins.data(), 513);

    // Zero times any gain stays zero, while the read-out reports the reductions now in force.
    for (const auto& bin : bins)
        ASSERT_EQ (bin, std::complex<float> ());

    EXPECT_GT (channel.currentMaxReductionDb.load(), 0.0f);
}

TEST (HarshnessBands, TheFirstFrameAppliesNoReductionAndTheNextOneDoes)
{
    ResonanceSuppressor suppressor;
    suppressor.prepare (48000.0, false);
    suppressor.setSettings (harshnessOnly());

    // Loud 2.4 to 3.6 kHz over a quiet rest.
    auto make = []
    {
        auto bins = flatSpectrum (513, 0.01f);

        // Bins 52 to 76 span 2437.5 to 3562.5 Hz, inside band 2 (2140 to 3741.7 Hz), 40 dB above
        // the rest.
        for (int k = 52; k <= 76; ++k)
            bins[(size_t) k] *= 100.0f;

        return bins;
    };

    auto& channel = suppressor.channels[0];
    const auto input = make();
    auto bins = input;
    suppressor.processFrame (channel, bins.data(), 513);
    EXPECT_EQ (bins, input);
    EXPECT_EQ (channel.currentMaxReductionDb.load(), 0.0f);
    const float band2Db = channel.bandReductionDb[2];
    EXPECT_GT (band2Db, 0.0f);

    bins = input;
    suppressor.processFrame (channel, bins.data(), 513);
    const int bin3k = 64; // 3000 Hz: band 2, weight 2.0, full membership
    // A bin's reduction is the band's dB scaled by the frequency weight, 2.0 at 3000 Hz, which is
    // inside the band with full membership.
    EXPECT_NEAR (decibels (bins[bin3k], input[bin3k]), -2.0f * band2Db, 1.0e-4f);
    // DC and Nyquist are never reduced.
    EXPECT_EQ (bins[0], input[0]);
    EXPECT_EQ (bins[512], input[512]);
}

TEST (HarshnessBands, ZeroAmountKeepsFollowingTheSignalWithoutReducing)
{
    ResonanceSuppressor suppressor;
    suppressor.prepare (48000.0, false);
    // The harshness amount is 0, yet band energy and detection must still follow the signal so a
    // later non-zero amount starts from a tracked state.
    auto s = harshnessOnly (0.0f);
    s.resonanceAmount = 0.5f;
    suppressor.setSettings (s);

    auto& channel = suppressor.channels[0];

    for (int frame = 0; frame < 100; ++frame)
    {
        auto bins = flatSpectrum (513, 0.01f);

        for (int k = 52; k <= 76; ++k)
            bins[(size_t) k] *= 100.0f;

        suppressor.processFrame (channel, bins.data(), 513);
    }

    EXPECT_GT (channel.bandEnergy[2], 0.0f);
    EXPECT_GT (channel.bandDetection[2], 0.5f);

    // The amount scales only the reductions, so all six stay at 0.
    for (int b = 0; b < 6; ++b)
        EXPECT_EQ (channel.bandReductionDb[b], 0.0f) << "band " << b;
}

TEST (HarshnessBands, ResonanceDetectionFollowsWhileItsAmountIsZero)
{
    ResonanceSuppressor suppressor;
    suppressor.prepare (48000.0, false);
    auto s = harshnessOnly (0.5f);
    // Sensitivity 0 moves the harshness threshold to its highest, 10 dB.
    s.harshnessSensitivity = 0.0f;
    suppressor.setSettings (s);

    auto bins = flatSpectrum (513, 1.0f);
    bins[300] *= 10.0f;
    const auto input = bins;
    suppressor.processFrame (suppressor.channels[0], bins.data(), 513);

    // The resonance detection still takes its first attack step even though the resonance amount
    // is 0; the bin itself is not reduced.
    EXPECT_NEAR (suppressor.channels[0].detection[300], 0.10117f, 5.0e-6f);
    EXPECT_EQ (bins[300], input[300]);
}

TEST (HarshnessBands, BandsOutsideTheSpectrumAndAMissingReference)
{
    // At 16 kHz with a 2000 to 20000 Hz range, bands 4 and 5 (above 9.3 kHz)
    // receive no bin: their energy stays 0 and they are never detected.
    {
        ResonanceSuppressor suppressor;
        // Nyquist is 8 kHz, while the band 4 edge for 2000 to 20000 Hz is about 9284 Hz.
        suppressor.prepare (16000.0, false);
        auto s = harshnessOnly();
        s.harshnessLowHz = 2000.0f;
        suppressor.setSettings (s);

        auto& channel = suppressor.channels[0];

        for (int frame = 0; frame < 30; ++frame)
        {
            auto bins = flatSpectrum (513, 1.0f);
            suppressor.processFrame (channel, bins.data(), 513);
        }

        EXPECT_GT (channel.bandEnergy[3], 0.0f);
        EXPECT_EQ (channel.bandEnergy[4], 0.0f);
        EXPECT_EQ (channel.bandEnergy[5], 0.0f);
        EXPECT_EQ (channel.bandDetection[4], 0.0f);
        EXPECT_EQ (channel.bandDetection[5], 0.0f);
    }

    // A range from 20 Hz to Nyquist leaves no bin for the reference: it stays
    // 0, and every band holding energy is driven toward full detection.
    {
        ResonanceSuppressor suppressor;
        suppressor.prepare (48000.0, false);
        auto s = harshnessOnly();
        s.harshnessSensitivity = 0.0f;
        // 5 Hz is raised to 20 Hz, so the reference floor is 15 Hz and the first bin above DC is
        // already at 46.875 Hz.
        s.harshnessLowHz = 5.0f;
        s.harshnessHighHz = 24000.0f;
        suppressor.setSettings (s);

        auto& channel = suppressor.channels[0];

        // 400 frames give the slow band rise, with sensitivity 0, time to pass 0.9.
        for (int frame = 0; frame < 400; ++frame)
        {
            auto bins = flatSpectrum (513, 1.0f);
            suppressor.processFrame (channel, bins.data(), 513);
        }

        EXPECT_EQ (channel.referenceEnergy, 0.0f);

        for (int b = 0; b < 6; ++b)
            EXPECT_GT (channel.bandDetection[b], 0.9f) << "band " << b;
    }
}
