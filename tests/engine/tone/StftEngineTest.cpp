/*
 * Tests a streaming short-time Fourier transform: the engine collects input, runs a frame after
 * every hop of samples, hands the bins to a callback, and overlap-adds the inverse into its
 * output. Each engine needs prepare before process, and reset or a new prepare clears its
 * positions and buffers. The tests read its public fields directly: the windows, the ring and
 * accumulator sizes, and the read and write positions. Small helpers make seeded noise, cut a
 * signal into blocks, and pass bins through untouched. The checks cover window normalisation, a
 * delay of exactly one transform size, frame timing and content, empty calls, reset, re-prepare,
 * in-place use and an unprepared engine.
 */
#include "engine/tone/StftEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace
{
    // Order is the base-two logarithm of the transform size.
    struct Configuration
    {
        int order;
        int hop;
    };

    // With 1024 points and a hop of 256, four frames overlap each sample; studio keeps that ratio
    // at 2048 and 512.
    constexpr Configuration live { 10, 256 };
    constexpr Configuration studio { 11, 512 };

    // Largest error the two transform round trips may leave on a signal within ±1.
    constexpr float roundTripTolerance = 1.0e-6f;

    // A fixed seed gives the same samples on every run and to both engines in a comparison. The
    // range stays within ±1, which the round-trip tolerance assumes.
    std::vector<float> noise (size_t length, unsigned seed)
    {
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
        std::vector<float> v (length);

        for (auto& x : v)
            x = dist (rng);

        return v;
    }

    template <typename Callback>
    std::vector<float> runInBlocks (StftEngine& engine, const std::vector<float>& input, int blockSize, Callback&& callback)
    {
        // Zero-filled first, so any sample the engine fails to write is easy to spot.
        std::vector<float> output (input.size(), 0.0f);

        // The last block may be short. For example, 4873 samples in blocks of 1000 give four full
        // blocks and then one of 873.
        for (size_t start = 0; start < input.size(); start += (size_t) blockSize)
        {
            const auto n = (int) std::min ((size_t) blockSize, input.size() - start);
            // Input and output share the same offset, so output[t] lines up with input[t].
            engine.process (input.data() + start, output.data() + start, n, callback);
        }

        return output;
    }

    // With the bins left as they are, only the engine's own round trip is tested.
    const auto unchanged = [] (std::complex<float>*, int) {};
}

TEST (StftEngine, PrepareSetsTheConfigurationAndWindows)
{
    for (const auto config : { live, studio })
    {
        StftEngine engine;
        engine.prepare (config.order, config.hop);

        // A real transform of n points has n/2+1 bins, which is 513 for n = 1024.
        const int n = 1 << config.order;
        EXPECT_EQ (engine.fftOrder, config.order);
        EXPECT_EQ (engine.fftSize, n);
        EXPECT_EQ (engine.hopSize, config.hop);
        EXPECT_EQ (engine.numBins, n / 2 + 1);
        ASSERT_EQ (engine.analysisWindow.size(), (size_t) n);
        ASSERT_EQ (engine.synthesisWindow.size(), (size_t) n);
        EXPECT_EQ (engine.inputRing.size(), (size_t) n);
        EXPECT_EQ (engine.outputAccumulator.size(), (size_t) n);
        EXPECT_EQ (engine.outputFifo.size(), (size_t) config.hop);
        EXPECT_EQ (engine.fftBuffer.size(), (size_t) (2 * n));

        // For n = 1024, the window is checked at indices 0, 512, 256 and 768, expecting 0, 1, √0.5
        // and √0.5.
        EXPECT_EQ (engine.analysisWindow[0], 0.0f);
        EXPECT_EQ (engine.analysisWindow[(size_t) n / 2], 1.0f);
        EXPECT_NEAR (engine.analysisWindow[(size_t) n / 4], std::sqrt (0.5f), 1.0e-7f);
        EXPECT_NEAR (engine.analysisWindow[(size_t) (3 * n / 4)], std::sqrt (0.5f), 1.0e-7f);

        // Four overlapping frames: the synthesis window is exactly half the analysis window.
        for (size_t i = 0; i < (size_t) n; ++i)
            ASSERT_EQ (engine.synthesisWindow[i], 0.5f * engine.analysisWindow[i]) << "index " << i;

        // The two windows overlap-added at hop spacing sum to 1 at every phase.
        for (int phase = 0; phase < config.hop; ++phase)
        {
            // The sum is built in double so that rounding in the sum itself stays well below the
            // 1e-6 bound. For hop 256 and n 1024, each phase adds four products.
            double sum = 0.0;

            for (int j = phase; j < n; j += config.hop)
                sum += (double) engine.analysisWindow[(size_t) j] * (double) engine.synthesisWindow[(size_t) j];

            ASSERT_NEAR (sum, 1.0, 1.0e-6) << "phase " << phase;
        }
    }
}

TEST (StftEngine, UnchangedBinsGiveTheInputDelayedByTheTransformSize)
{
    for (const auto config : { live, studio })
    {
        for (const int blockSize : { 1, 100, 255, 256, 257, 511, 1000, 4096 })
        {
            SCOPED_TRACE (testing::Message() << "order " << config.order << ", block " << blockSize);

            StftEngine engine;
            engine.prepare (config.order, config.hop);

            const int n = engine.fftSize;
            // The length 4n+777 is a multiple of neither the hop nor any block size, so partial
            // hops and partial blocks both occur.
            const auto input = noise ((size_t) (4 * n + 777), 11);
            const auto output = runInBlocks (engine, input, blockSize, unchanged);

            // No frame has run before the first hop, so the first hop of output must be exactly
            // zero.
            for (int t = 0; t < config.hop; ++t)
                ASSERT_EQ (output[(size_t) t], 0.0f) << "sample " << t;

            // These samples stand for time before the input began. They are zero apart from
            // rounding in the transforms.
            for (int t = config.hop; t < n; ++t)
                ASSERT_NEAR (output[(size_t) t], 0.0f, roundTripTolerance) << "sample " << t;

            // The delay is one transform size; for live, output[1024] ≈ input[0].
            for (size_t t = (size_t) n; t < input.size(); ++t)
                ASSERT_NEAR (output[t], input[t - (size_t) n], roundTripTolerance) << "sample " << t;
        }
    }
}

TEST (StftEngine, AConstantBinGainScalesTheDelayedOutput)
{
    for (const auto config : { live, studio })
    {
        for (const float gain : { 0.3f, 1.7f })
        {
            SCOPED_TRACE (testing::Message() << "order " << config.order << ", gain " << gain);

            StftEngine engine;
            engine.prepare (config.order, config.hop);

            const int n = engine.fftSize;
            const auto input = noise ((size_t) (3 * n), 5);
            // A block of 300 straddles hop boundaries.
            const auto output = runInBlocks (engine, input, 300, [gain] (std::complex<float>* bins, int numBins)
            {
                for (int k = 0; k < numBins; ++k)
                    bins[k] *= gain;
            });

            // The rounding error grows with the signal, so the tolerance is scaled by the gain.
            for (size_t t = (size_t) n; t < input.size(); ++t)
                ASSERT_NEAR (output[t], gain * input[t - (size_t) n], gain * roundTripTolerance) << "sample " << t;
        }
    }
}

TEST (StftEngine, FramesRunAfterEveryHopAcrossBlockBoundaries)
{
    StftEngine engine;
    engine.prepare (live.order, live.hop);

    int frames = 0;
    const auto count = [&frames] (std::complex<float>*, int numBins)
    {
        EXPECT_EQ (numBins, 513);
        ++frames;
    };

    // One sample at a time: a frame runs exactly after samples 256, 512, ...
    std::vector<float> sample (1, 0.5f);

    // Counting from 1, a frame runs when t is 256, 512, 768 or 1024, so 1100 samples cover four
    // frames.
    for (int t = 1; t <= 1100; ++t)
    {
        const int before = frames;
        engine.process (sample.data(), sample.data(), 1, count);
        ASSERT_EQ (frames - before, t % 256 == 0 ? 1 : 0) << "sample " << t;
    }

    // Blocks of 100 samples: the count follows the samples taken since the reset.
    engine.reset();
    frames = 0;
    std::vector<float> block (100, 0.25f);

    for (int b = 1; b <= 30; ++b)
    {
        engine.process (block.data(), block.data(), 100, count);
        // Integer division gives the frames due so far. After block 3 (300 samples) one frame has
        // run; after block 30 (3000 samples) eleven have.
        ASSERT_EQ (frames, b * 100 / 256) << "block " << b;
    }

    // One block of 1024 samples runs four frames.
    engine.reset();
    frames = 0;
    std::vector<float> longBlock (1024, 0.1f);
    // 1024 / 256 = 4 frames from a single call.
    engine.process (longBlock.data(), longBlock.data(), 1024, count);
    EXPECT_EQ (frames, 4);
}

TEST (StftEngine, AFrameHoldsTheLastTransformSizeSamplesOldestFirst)
{
    // An impulse at sample p lands at frame position j = p - (t - N + 1) in the
    // frame that runs after sample t, so bin k is w[j] * exp (-2 pi i j k / N).
    StftEngine engine;
    engine.prepare (live.order, live.hop);

    const int n = engine.fftSize;
    // 700 is not a multiple of the hop, so the impulse sits at a different position in each frame.
    const int impulseAt = 700;
    std::vector<float> input ((size_t) (3 * n), 0.0f);
    input[(size_t) impulseAt] = 1.0f;

    int samplesTaken = 0;
    int framesChecked = 0;

    for (int t = 0; t < (int) input.size(); ++t)
    {
        float out = 0.0f;
        engine.process (&input[(size_t) t], &out, 1, [&] (std::complex<float>* bins, int)
        {
            // samplesTaken equals the current sample's index during the call. The frame after
            // index 767 gives j = 700 − (767 − 1023) = 956; the one after 255 gives 1468, which
            // lies outside the frame.
            const int j = impulseAt - (samplesTaken - n + 1);
            // If the impulse lies outside the frame, every expected bin is zero.
            const float w = (j >= 0 && j < n) ? engine.analysisWindow[(size_t) j] : 0.0f;
            const double angle = -2.0 * juce::MathConstants<double>::pi * (double) j / (double) n;

            // Bin 0 is the plain sum of the windowed frame, so it equals w.
            EXPECT_NEAR (bins[0].real(), w, 1.0e-6f) << "frame after sample " << samplesTaken;
            EXPECT_NEAR (bins[1].real(), w * (float) std::cos (angle), 1.0e-6f);
            EXPECT_NEAR (bins[1].imag(), w * (float) std::sin (angle), 1.0e-6f);
            ++framesChecked;
        });
        // This is updated only after process, so the callback sees the index of the sample being
        // processed.
        samplesTaken = t + 1;
    }

    // 3072 samples / 256 = 12 frames.
    EXPECT_EQ (framesChecked, (int) input.size() / live.hop);
}

TEST (StftEngine, NoSamplesMeansNothingIsReadOrWritten)
{
    StftEngine engine;
    engine.prepare (live.order, live.hop);

    // 200 samples is less than one hop, so the positions are left in mid-hop rather than at zero.
    std::vector<float> block (200, 0.5f);
    engine.process (block.data(), block.data(), 200, unchanged);

    const auto writePos = engine.inputWritePos;
    const auto sinceFrame = engine.samplesSinceFrame;
    const auto readPos = engine.outputReadPos;
    bool called = false;

    // Null buffers go with zero and negative counts. The positions must stay as they were and the
    // callback must not run.
    for (const int numSamples : { 0, -5 })
    {
        engine.process (nullptr, nullptr, numSamples, [&called] (std::complex<float>*, int) { called = true; });

        EXPECT_EQ (engine.inputWritePos, writePos);
        EXPECT_EQ (engine.samplesSinceFrame, sinceFrame);
        EXPECT_EQ (engine.outputReadPos, readPos);
        EXPECT_FALSE (called);
    }
}

TEST (StftEngine, ResetStartsAgainFromSilence)
{
    const auto first = noise (3000, 1);
    const auto second = noise (3000, 2);
    const auto halve = [] (std::complex<float>* bins, int numBins)
    {
        for (int k = 0; k < numBins; ++k)
            bins[k] *= 0.5f;
    };

    StftEngine used;
    used.prepare (live.order, live.hop);
    // 333-sample blocks leave the engine mid-frame before the reset.
    runInBlocks (used, first, 333, halve);
    used.reset();

    EXPECT_EQ (used.inputWritePos, 0);
    EXPECT_EQ (used.samplesSinceFrame, 0);
    EXPECT_EQ (used.outputReadPos, 0);

    StftEngine fresh;
    fresh.prepare (live.order, live.hop);

    const auto afterReset = runInBlocks (used, second, 333, halve);
    // Exact vector equality means nothing from the first signal survives the reset.
    EXPECT_EQ (afterReset, runInBlocks (fresh, second, 333, halve));

    for (int t = 0; t < live.hop; ++t)
        ASSERT_EQ (afterReset[(size_t) t], 0.0f);
}

TEST (StftEngine, InPlaceEqualsSeparateBuffers)
{
    // A callback that changes the spectrum, passed as a std::function as well.
    const std::function<void (std::complex<float>*, int)> tilt = [] (std::complex<float>* bins, int numBins)
    {
        for (int k = 0; k < numBins; ++k)
            bins[k] *= 1.0f - 0.8f * (float) k / (float) numBins;
    };

    for (const auto config : { live, studio })
    {
        const auto input = noise (9000, 3);

        StftEngine separate;
        separate.prepare (config.order, config.hop);
        const auto expected = runInBlocks (separate, input, 100, tilt);

        StftEngine inPlace;
        inPlace.prepare (config.order, config.hop);
        auto buffer = input;

        // This uses the same 100-sample chunks as runInBlocks, but reads and writes the same
        // buffer.
        for (size_t start = 0; start < buffer.size(); start += 100)
        {
            const auto n = (int) std::min ((size_t) 100, buffer.size() - start);
            inPlace.process (buffer.data() + start, buffer.data() + start, n, tilt);
        }

        // Exact equality requires each input sample to be read before its slot is overwritten.
        EXPECT_EQ (buffer, expected);
    }
}

TEST (StftEngine, PreparingAgainSwitchesConfigurationAndClearsState)
{
    StftEngine engine;
    engine.prepare (live.order, live.hop);
    // 1500 samples leave the live engine with state that the next prepare must clear.
    runInBlocks (engine, noise (1500, 4), 100, unchanged);

    engine.prepare (studio.order, studio.hop);
    // 2048 / 2 + 1 = 1025 bins.
    EXPECT_EQ (engine.numBins, 1025);
    EXPECT_EQ (engine.fftSize, 2048);
    EXPECT_EQ (engine.inputWritePos, 0);
    EXPECT_EQ (engine.samplesSinceFrame, 0);
    EXPECT_EQ (engine.outputReadPos, 0);

    for (const auto x : engine.inputRing)
        ASSERT_EQ (x, 0.0f);

    for (const auto x : engine.outputAccumulator)
        ASSERT_EQ (x, 0.0f);

    // An impulse comes out 2048 samples later.
    std::vector<float> input (5000, 0.0f);
    input[10] = 1.0f;
    const auto output = runInBlocks (engine, input, 512, unchanged);

    for (size_t t = 0; t < output.size(); ++t)
    {
        // The delay is now 2048, so the impulse at 10 appears only at 2058.
        const float expected = t == 10 + 2048 ? 1.0f : 0.0f;
        ASSERT_NEAR (output[t], expected, 1.0e-6f) << "sample " << t;
    }
}

TEST (StftEngine, AnUnpreparedEnginePassesTheSignalThrough)
{
    // prepare is never called.
    StftEngine engine;
    const auto input = noise (300, 9);
    std::vector<float> output (input.size(), 0.0f);
    bool called = false;

    engine.process (input.data(), output.data(), (int) input.size(), [&called] (std::complex<float>*, int) { called = true; });

    // With no preparation, the output must equal the input exactly, with no delay and no frames
    // run.
    EXPECT_EQ (output, input);
    EXPECT_FALSE (called);
}
