/*
 * Tests the stereo widener from the outside, through its settings, prepare and process calls.
 * Generated noise, tones and silence are fed in 512-sample blocks through buffer views that write
 * in place. Helpers build a common baseline of settings for each mode and quality pair, compare
 * buffers bit for bit, and model the mid the output should carry. Most checks either compare the
 * output mid with that model or compare two wideners that should agree. The tests cover
 * pass-through at zero width, width and output-gain ramps, mono, extra and empty channels, how the
 * synthetic side scales, state cleared or kept across switches, and numeric bounds.
 */
#include "engine/widener/FilterPair.h"
#include "engine/MacroMappings.h"
#include "engine/widener/StereoWidener.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
    // Integer values stored in WidenerSettings::mode. Legacy shares 0 with live and adaptive
    // shares 1 with studio, so 1 - x flips either field to its other value, as the switch tests
    // do.
    constexpr int legacy   = 0;
    constexpr int adaptive = 1;
    // Values stored in WidenerSettings::quality and passed to mapWidthToWidenerSettings.
    constexpr int live     = 0;
    constexpr int studio   = 1;

    // Every streaming helper cuts audio into blocks of this size. The crossover test depends on
    // 512 against a 1200-sample ramp at 48 kHz, so changing it changes which block that test
    // expects to match.
    constexpr int blockSize = 512;

    // Label for SCOPED_TRACE only. Any mode other than legacy prints as Adaptive, and any quality
    // other than studio prints as Live.
    std::string describe (int mode, int quality)
    {
        return std::string (mode == legacy ? "Legacy" : "Adaptive") + "/" + (quality == studio ? "Studio" : "Live");
    }

    // One mode and quality pair. allConfigs lists all four combinations so a test can loop over
    // every path.
    struct Config
    {
        int mode;
        int quality;
    };

    const Config allConfigs[] = { { legacy, live }, { legacy, studio }, { adaptive, live }, { adaptive, studio } };

    // Starts from the macro mapping for the given width and quality, then pins mode and three
    // shared controls so every test begins from the same baseline; callers then change single
    // fields. For example, settingsFor (adaptive, studio, 0.8f) yields the mapped values for width
    // 0.8 at studio quality, with mode 1, transientProtect 0.5, monoSafety 0.7 and motion 0.6.
    WidenerSettings settingsFor (int mode, int quality, float width = 1.0f)
    {
        auto s = mapWidthToWidenerSettings (width, quality);
        s.mode = mode;
        s.transientProtect = 0.5f; // noise keeps the detectors high; keep some side
        // Nonzero mono safety is the default here. The unguarded helper below sets it to 0 when
        // the synthetic side has to reach the output unchanged.
        s.monoSafety = 0.7f;
        s.motion = 0.6f;
        return s;
    }

    // Full-scale uniform noise, independent per channel.
    juce::AudioBuffer<float> makeNoise (int numChannels, int numSamples, int seed)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        // A fixed seed gives the same sequence on every run, so two calls with one seed give
        // identical buffers, which the widener-to-widener comparisons rely on. nextFloat lies in
        // [0, 1), so samples lie in [-1, 1).
        juce::Random random (seed);

        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);

        return buffer;
    }

    // Two channels carrying the same noise.
    juce::AudioBuffer<float> makeDualMono (int numSamples, int seed)
    {
        auto buffer = makeNoise (2, numSamples, seed);
        // Channel 0 is copied over channel 1, so the input side is exactly zero and any output
        // side must come from the widener itself.
        buffer.copyFrom (1, 0, buffer, 0, 0, numSamples);
        return buffer;
    }

    // A steady mix of low, mid and high tones, different in each channel,
    // starting at the given sample so that segments join up.
    juce::AudioBuffer<float> makeTones (int numSamples, int startSample)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        const double twoPiOverRate = juce::MathConstants<double>::twoPi / 48000.0;

        for (int i = 0; i < numSamples; ++i)
        {
            // Phase comes from the absolute sample index at a fixed 48 kHz, so makeTones
            // (blockSize, 8 * blockSize) continues exactly where makeTones (8 * blockSize, 0)
            // stopped.
            const double n = (double) (startSample + i) * twoPiOverRate;
            buffer.setSample (0, i, (float) (0.4 * std::sin (220.0 * n) + 0.2 * std::sin (3100.0 * n) + 0.15 * std::sin (9000.0 * n)));
            // Same frequencies as the left channel but with phase offsets, so the signal keeps a
            // steady nonzero side. Each channel's peak stays at or below 0.4 + 0.2 + 0.15 = 0.75.
            buffer.setSample (1, i, (float) (0.4 * std::sin (220.0 * n + 0.3) + 0.2 * std::sin (3100.0 * n + 1.1) + 0.15 * std::sin (9000.0 * n + 2.0)));
        }

        return buffer;
    }

    juce::AudioBuffer<float> makeSilence (int numChannels, int numSamples)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        // The buffer is cleared explicitly so the silence is exact, not whatever the fresh
        // allocation held.
        buffer.clear();
        return buffer;
    }

    std::unique_ptr<StereoWidener> makeWidener (const WidenerSettings& s, double sampleRate = 48000.0)
    {
        auto widener = std::make_unique<StereoWidener>();
        // Settings are assigned before prepare so prepare starts from them.
        widener->settings = s;
        widener->prepare (sampleRate);
        return widener;
    }

    // Runs the buffer through the widener in blocks of blockSize, in place.
    void run (StereoWidener& widener, juce::AudioBuffer<float>& buffer, int block = blockSize)
    {
        for (int start = 0; start < buffer.getNumSamples(); start += block)
        {
            // The last block is shorter when the length is not a multiple of block. For example,
            // 1500 samples run as 512, 512 and 476.
            const int length = std::min (block, buffer.getNumSamples() - start);
            // This view aliases the buffer's own channel pointers at an offset, so process writes
            // straight into the caller's buffer and nothing has to be copied back.
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
            widener.process (view);
        }
    }

    juce::AudioBuffer<float> processed (StereoWidener& widener, const juce::AudioBuffer<float>& input)
    {
        // Works on a copy, so the same input can be fed to a second widener or kept as a
        // reference.
        auto buffer = input;
        run (widener, buffer);
        return buffer;
    }

    // Buffers of different lengths count as unequal. Channel counts are not checked, so callers
    // must pass valid channel indices.
    bool channelsEqual (const juce::AudioBuffer<float>& a, int chA, const juce::AudioBuffer<float>& b, int chB)
    {
        if (a.getNumSamples() != b.getNumSamples())
            return false;

        // Compare bit patterns, so that signed zeros and NaNs count too.
        return std::memcmp (a.getReadPointer (chA), b.getReadPointer (chB),
                            sizeof (float) * (size_t) a.getNumSamples()) == 0;
    }

    // Channel counts must match. Sample counts are then checked per channel by channelsEqual.
    bool buffersEqual (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        if (a.getNumChannels() != b.getNumChannels())
            return false;

        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            if (! channelsEqual (a, ch, b, ch))
                return false;

        return true;
    }

    bool isSilent (const juce::AudioBuffer<float>& buffer)
    {
        // Any nonzero sample, however tiny, makes the buffer non-silent. A negative zero still
        // counts as silent because it compares equal to 0.
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (! juce::exactlyEqual (buffer.getSample (ch, i), 0.0f))
                    return false;

        return true;
    }

    // Output mid of each path, given the width in force at each sample: the
    // input mid, plus in the Legacy path the fourth-order 5 kHz high-passed mid
    // lifted by 1.35·w² dB.
    std::vector<float> expectedOutputMid (int mode, const std::vector<float>& widths,
                                          const juce::AudioBuffer<float>& input, double sampleRate = 48000.0)
    {
        FilterPair air;
        // A new filter per call, so the model always starts from cleared filter state, as a
        // freshly prepared widener does.
        air.prepareHighPass (sampleRate, 5000.0f);

        std::vector<float> mid ((size_t) input.getNumSamples());

        for (int i = 0; i < input.getNumSamples(); ++i)
        {
            const float w = widths[(size_t) i];
            // At w = 0.9 the lift is 1.35 × 0.81 = 1.0935 dB, a gain of about 1.134, so about 13.4
            // % of the high-passed mid is added. At w = 0 the gain is exactly 1 and the mid passes
            // unchanged.
            const float airGain = std::pow (10.0f, 1.35f * w * w / 20.0f);
            const float m = (input.getSample (0, i) + input.getSample (1, i)) * 0.5f;
            // The filter runs on every sample in both modes, so its state advances the same way
            // whichever path is modelled; only the Legacy branch adds its output.
            const float lifted = air.process (m);
            mid[(size_t) i] = mode == legacy ? m + (airGain - 1.0f) * lifted : m;
        }

        return mid;
    }

    std::vector<float> expectedOutputMid (int mode, float width, const juce::AudioBuffer<float>& input)
    {
        // Holds one width for the whole buffer, for tests where no width ramp is running.
        return expectedOutputMid (mode, std::vector<float> ((size_t) input.getNumSamples(), width), input);
    }
}

//==============================================================================
TEST (StereoWidener, ZeroWidthPassesAudioBitForBit)
{
    struct Case
    {
        const char* name;
        float width;
        float trimDb;
        int mode;
        int quality;
    };

    // Negative width, negative zero and extreme trims must all give exact pass-through. So neither
    // the trim nor any other processing may touch the audio when width is at or below zero.
    const Case cases[] = {
        { "zero, Legacy Live",                 0.0f,   0.0f, legacy,   live },
        { "zero with -100 dB trim",            0.0f, -100.0f, legacy,  studio },
        { "negative, Adaptive Studio, +6 dB", -0.5f,   6.0f, adaptive, studio },
        { "negative zero, Adaptive Live",     -0.0f,  -3.0f, adaptive, live },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // Run the effect first so that there is state to ignore.
        auto widener = makeWidener (settingsFor (c.mode, c.quality, 0.8f));
        // The warm-up output is thrown away; only the state it leaves behind matters.
        processed (*widener, makeNoise (2, 4 * blockSize, 1));

        auto s = settingsFor (c.mode, c.quality, 0.8f);
        s.width = c.width;
        s.outputTrimDb = c.trimDb;
        widener->settings = s;

        const auto input = makeNoise (2, 4 * blockSize, 2);
        // Compared bit for bit: at zero width even rounding differences from processing the signal
        // would fail.
        EXPECT_TRUE (buffersEqual (processed (*widener, input), input));

        // Also straight after prepare.
        auto fresh = makeWidener (s);
        EXPECT_TRUE (buffersEqual (processed (*fresh, input), input));
    }
}

TEST (StereoWidener, NonZeroWidthChangesTheAudio)
{
    for (const auto& c : allConfigs)
    {
        SCOPED_TRACE (describe (c.mode, c.quality));
        auto widener = makeWidener (settingsFor (c.mode, c.quality, 0.5f));
        const auto input = makeNoise (2, 4 * blockSize, 3);
        const auto output = processed (*widener, input);
        // Each channel must differ somewhere, so no mode and quality pair quietly bypasses the
        // widening.
        EXPECT_FALSE (channelsEqual (output, 0, input, 0));
        EXPECT_FALSE (channelsEqual (output, 1, input, 1));
    }
}

TEST (StereoWidener, BufferWithoutChannelsChangesNothing)
{
    // A channel-less call, even one asking for zero width (which would clear
    // everything), must leave the widener exactly where it was.
    for (const auto& c : allConfigs)
    {
        SCOPED_TRACE (describe (c.mode, c.quality));
        const auto s = settingsFor (c.mode, c.quality, 0.9f);
        auto withCall = makeWidener (s);
        auto without  = makeWidener (s);

        const auto first = makeNoise (2, 3 * blockSize, 4);
        processed (*withCall, first);
        processed (*without, first);

        auto zeroWidth = s;
        zeroWidth.width = 0.0f;
        // The channel-less call also flips quality. A widener that acted on settings during such a
        // call would reconfigure or clear its state and drift away from its untouched twin.
        zeroWidth.quality = 1 - s.quality;
        withCall->settings = zeroWidth;
        // Zero channels but a full block length, so only the channel count tells process to do
        // nothing.
        juce::AudioBuffer<float> noChannels (0, blockSize);
        withCall->process (noChannels);
        withCall->settings = s;

        const auto second = makeNoise (2, 3 * blockSize, 5);
        // Both wideners heard identical audio apart from the empty call, so any difference can
        // only come from that call.
        EXPECT_TRUE (buffersEqual (processed (*withCall, second), processed (*without, second)));
    }
}

//==============================================================================
TEST (StereoWidener, FadesInFromZeroWidthAndUnityGainLikeAFreshStart)
{
    // After pass-through blocks the effect restarts from cleared state, with the
    // width ramp parked at 0 and the output gain at 1, and takes up any mode or
    // quality change made meanwhile: exactly like a widener prepared at zero
    // width and unity gain.
    for (const auto& target : allConfigs)
    {
        SCOPED_TRACE (describe (target.mode, target.quality));

        auto s = settingsFor (target.mode, target.quality, 1.0f);
        s.outputTrimDb = 6.0f;

        // The widener starts in the opposite mode and quality, so the target configuration has to
        // be taken up during the pass-through blocks.
        auto before = settingsFor (1 - target.mode, 1 - target.quality, 1.0f);
        before.outputTrimDb = 6.0f;
        auto widener = makeWidener (before);
        processed (*widener, makeNoise (2, 4 * blockSize, 6));

        auto passThrough = s;
        passThrough.width = 0.0f;
        passThrough.quality = before.quality; // the quality change arrives with the width
        widener->settings = passThrough;
        processed (*widener, makeNoise (2, 2 * blockSize, 7));

        widener->settings = s;

        auto atRest = s;
        atRest.width = 0.0f;
        atRest.outputTrimDb = 0.0f;
        // Prepared at width 0 and 0 dB trim, then given the real settings, the reference ramps
        // width up from 0 and gain from unity. This is the state the restarted widener must
        // reproduce exactly.
        auto reference = makeWidener (atRest);
        reference->settings = s;

        const auto input = makeNoise (2, 6 * blockSize, 8);
        const auto output = processed (*widener, input);
        EXPECT_TRUE (buffersEqual (output, processed (*reference, input)));

        // The first frame runs at 1/1200 of the width, barely off the input.
        EXPECT_NEAR (output.getSample (0, 0), input.getSample (0, 0), 2.0e-3f);
        EXPECT_NEAR (output.getSample (1, 0), input.getSample (1, 0), 2.0e-3f);
    }
}

TEST (StereoWidener, OutputGainRampLastsTwentyFiveMilliseconds)
{
    struct Case
    {
        double sampleRate;
        int rampLength;
    };

    // Ramp lengths are floor (0.025 × rate): 44100 gives 1102.5, floored to 1102; 48000 gives
    // 1200; 96000 gives 2400.
    const Case cases[] = { { 44100.0, 1102 }, { 48000.0, 1200 }, { 96000.0, 2400 } };

    for (const auto& c : cases)
    {
        for (const int mode : { legacy, adaptive })
        {
            SCOPED_TRACE (std::to_string (c.sampleRate) + " Hz, mode " + std::to_string (mode));

            auto s = settingsFor (mode, live, 0.5f);
            s.outputTrimDb = 0.0f;
            auto widener = makeWidener (s, c.sampleRate);

            // A trim of -100 dB or below is silence: the ramp towards it ends
            // on the last sample of the ramp length.
            s.outputTrimDb = -100.0f;
            widener->settings = s;

            auto buffer = makeNoise (2, c.rampLength + 300, 9);
            // A single call covers the whole ramp plus 300 samples, so no block boundary splits
            // the ramp.
            widener->process (buffer);

            for (int ch = 0; ch < 2; ++ch)
            {
                // Sample rampLength - 2 must still be sound, and every sample from rampLength - 1
                // onward must be exactly 0. This pins the end of the ramp to one sample.
                EXPECT_NE (buffer.getSample (ch, c.rampLength - 2), 0.0f);

                for (int i = c.rampLength - 1; i < buffer.getNumSamples(); ++i)
                    ASSERT_EQ (buffer.getSample (ch, i), 0.0f) << "channel " << ch << " sample " << i;
            }
        }
    }
}

TEST (StereoWidener, WidthRampsUpFromZeroOverTwentyFiveMilliseconds)
{
    // Without depth the Legacy output carries no synthetic side, and its mid
    // shows the width through the air lift, sample by sample.
    for (const double sampleRate : { 44100.0, 48000.0 })
    {
        SCOPED_TRACE (std::to_string (sampleRate) + " Hz");
        // The same 25 ms rule. At 44100 Hz this gives floor (1102.5) = 1102 samples.
        const int rampLength = (int) std::floor (0.025 * sampleRate);

        auto s = settingsFor (legacy, live, 0.9f);
        s.depth = 0.0f;
        s.outputTrimDb = 0.0f;
        auto widener = makeWidener (s, sampleRate);
        processed (*widener, makeNoise (2, 2 * blockSize, 17));

        s.width = 0.0f;
        widener->settings = s;
        // A zero-width block after wide processing parks the width ramp at zero, so the next call
        // ramps from 0 up to 0.9.
        processed (*widener, makeNoise (2, blockSize, 18));

        s.width = 0.9f;
        widener->settings = s;
        const auto input = makeNoise (2, rampLength + 400, 19);
        auto output = input;
        // The whole ramp runs in one call, so the per-sample width model applies with no block
        // boundaries.
        widener->process (output);

        std::vector<float> widths;
        for (int i = 0; i < input.getNumSamples(); ++i)
            widths.push_back (std::min (0.9f, 0.9f * (float) (i + 1) / (float) rampLength));

        const auto mid = expectedOutputMid (legacy, widths, input, sampleRate);
        // The full-width model shows which samples still differ measurably from settled output.
        // Both models start from cleared filters, as the restarted widener is expected to.
        const auto fullWidthMid = expectedOutputMid (legacy, std::vector<float> (widths.size(), 0.9f), input, sampleRate);
        int samplesBelowFullWidth = 0;

        for (int i = 0; i < input.getNumSamples(); ++i)
        {
            const float outMid = (output.getSample (0, i) + output.getSample (1, i)) * 0.5f;
            ASSERT_NEAR (outMid, mid[(size_t) i], 2.0e-6f) << "sample " << i;

            if (std::abs (outMid - fullWidthMid[(size_t) i]) > 1.0e-5f)
            {
                ++samplesBelowFullWidth;
                // Every measurable difference must fall inside the ramp. The later count check
                // requires more than half the ramp to differ, so the ramp can be neither missing
                // nor shorter than modelled.
                ASSERT_LT (i, rampLength - 1);
            }
        }

        EXPECT_GT (samplesBelowFullWidth, rampLength / 2);
    }
}

TEST (StereoWidener, FullTransientProtectionRemovesOnlyTheLegacySideAtAnOnset)
{
    // A noise onset drives the mid transient detector to its top once its fast
    // envelope has risen (a few dozen samples). The Legacy amount then falls to
    // nothing, leaving the output of a widener without depth; the Adaptive path
    // keeps 0.28 of its side.
    for (const auto& c : allConfigs)
    {
        SCOPED_TRACE (describe (c.mode, c.quality));
        auto s = settingsFor (c.mode, c.quality, 1.0f);
        s.transientProtect = 1.0f;
        auto withoutDepth = s;
        withoutDepth.depth = 0.0f;

        const auto input = makeNoise (2, 512, 21);
        // The first 64 samples are skipped while the detector's fast envelope is still rising.
        const int rise = 64;
        auto protectedWidener = makeWidener (s);
        auto flatWidener = makeWidener (withoutDepth);
        const auto output = processed (*protectedWidener, input);
        const auto flat = processed (*flatWidener, input);

        float largestDifference = 0.0f;

        for (int ch = 0; ch < 2; ++ch)
            for (int i = rise; i < input.getNumSamples(); ++i)
                largestDifference = std::max (largestDifference, std::abs (output.getSample (ch, i) - flat.getSample (ch, i)));

        // After the rise, Legacy must match the depthless widener exactly. Adaptive must differ by
        // more than 0.01, showing that part of its side survives full protection.
        if (c.mode == legacy)
            EXPECT_EQ (largestDifference, 0.0f);
        else
            EXPECT_GT (largestDifference, 1.0e-2f);
    }
}

//==============================================================================
TEST (StereoWidener, MonoBufferIsProcessedAsTwoEqualChannelsAndWritesOnlyChannelZero)
{
    for (const auto& c : allConfigs)
    {
        SCOPED_TRACE (describe (c.mode, c.quality));
        const auto s = settingsFor (c.mode, c.quality, 0.8f);

        const auto dualMono = makeDualMono (6 * blockSize, 10);
        auto stereoWidener = makeWidener (s);
        const auto stereo = processed (*stereoWidener, dualMono);

        // A one-channel view onto two-channel storage: the second channel must
        // stay as it was.
        auto storage = dualMono;
        // Channel 1 of the storage is scaled by -0.5 so it no longer equals channel 0. If the mono
        // widener read it, its output would stop matching the dual-mono stereo reference.
        storage.applyGain (1, 0, storage.getNumSamples(), -0.5f);
        const auto untouched = storage;
        // The view exposes only the first channel pointer, so the widener sees one channel while
        // channel 1 stays reachable for the check below.
        juce::AudioBuffer<float> mono (storage.getArrayOfWritePointers(), 1, storage.getNumSamples());
        auto monoWidener = makeWidener (s);
        run (*monoWidener, mono);

        EXPECT_TRUE (channelsEqual (storage, 0, stereo, 0));
        EXPECT_TRUE (channelsEqual (storage, 1, untouched, 1));
    }
}

TEST (StereoWidener, ChannelsAfterTheSecondAreLeftAlone)
{
    for (const auto& c : allConfigs)
    {
        SCOPED_TRACE (describe (c.mode, c.quality));
        const auto s = settingsFor (c.mode, c.quality, 0.8f);

        // A third channel of independent noise. Channels 0 and 1 must match a plain two-channel
        // run, and channel 2 must come out untouched.
        const auto input = makeNoise (3, 6 * blockSize, 11);
        auto threeWidener = makeWidener (s);
        const auto three = processed (*threeWidener, input);

        juce::AudioBuffer<float> stereoInput (2, input.getNumSamples());
        stereoInput.copyFrom (0, 0, input, 0, 0, input.getNumSamples());
        stereoInput.copyFrom (1, 0, input, 1, 0, input.getNumSamples());
        auto stereoWidener = makeWidener (s);
        const auto stereo = processed (*stereoWidener, stereoInput);

        EXPECT_TRUE (channelsEqual (three, 0, stereo, 0));
        EXPECT_TRUE (channelsEqual (three, 1, stereo, 1));
        EXPECT_TRUE (channelsEqual (three, 2, input, 2));
    }
}

//==============================================================================
TEST (StereoWidener, IdenticalChannelsComeOutAsOutputMidPlusAndMinusASide)
{
    for (const auto& c : allConfigs)
    {
        SCOPED_TRACE (describe (c.mode, c.quality));
        const float width = 0.85f;
        auto s = settingsFor (c.mode, c.quality, width);
        s.outputTrimDb = 0.0f;

        // Dual mono has no input side, so the output side is purely synthetic, while the output
        // mid must still follow the model.
        const auto input = makeDualMono (8 * blockSize, 12);
        auto widener = makeWidener (s);
        const auto output = processed (*widener, input);
        const auto mid = expectedOutputMid (c.mode, width, input);

        float largestSide = 0.0f;

        for (int i = 0; i < output.getNumSamples(); ++i)
        {
            const float l = output.getSample (0, i);
            const float r = output.getSample (1, i);
            // The tolerance grows with output size: for |l| = |r| = 1 it is 4e-6 × 3 = 1.2e-5,
            // which leaves room for float rounding in louder samples.
            const float tolerance = 4.0e-6f * (std::abs (l) + std::abs (r) + 1.0f);
            ASSERT_NEAR ((l + r) * 0.5f, mid[(size_t) i], tolerance) << "sample " << i;
            largestSide = std::max (largestSide, std::abs (l - r) * 0.5f);
        }

        // The synthetic side is what makes the channels differ.
        EXPECT_GT (largestSide, 0.05f);
    }
}

TEST (StereoWidener, WithoutDepthOnlyTheInputSideAndTheAirLiftRemain)
{
    for (const auto& c : allConfigs)
    {
        SCOPED_TRACE (describe (c.mode, c.quality));
        const float width = 0.7f;
        auto s = settingsFor (c.mode, c.quality, width);
        s.depth = 0.0f;
        s.outputTrimDb = 0.0f;

        const auto input = makeNoise (2, 6 * blockSize, 13);
        auto widener = makeWidener (s);
        const auto output = processed (*widener, input);
        const auto mid = expectedOutputMid (c.mode, width, input);

        for (int i = 0; i < output.getNumSamples(); ++i)
        {
            const float side = (input.getSample (0, i) - input.getSample (1, i)) * 0.5f;
            // Left must equal the modelled mid plus the input side, and right the mid minus it,
            // within 2e-6. So with depth 0 nothing else shapes the side for this input.
            ASSERT_NEAR (output.getSample (0, i), side + mid[(size_t) i], 2.0e-6f) << "sample " << i;
            ASSERT_NEAR (output.getSample (1, i), mid[(size_t) i] - side, 2.0e-6f) << "sample " << i;
        }
    }
}

TEST (StereoWidener, OutputTrimScalesTheFinishedOutputOnly)
{
    const float trims[] = { 6.0f, -12.0f, -100.0f };

    for (const auto& config : allConfigs)
    {
        auto s = settingsFor (config.mode, config.quality, 0.9f);
        s.outputTrimDb = 0.0f;
        const auto input = makeNoise (2, 4 * blockSize, 14);
        auto unity = makeWidener (s);
        const auto reference = processed (*unity, input);

        for (const float trimDb : trims)
        {
            SCOPED_TRACE (describe (config.mode, config.quality) + ", trim " + std::to_string (trimDb));
            s.outputTrimDb = trimDb;
            // decibelsToGain returns 0 at or below its default floor of -100 dB, so the -100 case
            // expects exact silence.
            const float gain = juce::Decibels::decibelsToGain (trimDb);
            // Each trimmed widener is prepared with its trim already set, so no gain ramp runs and
            // every sample should be the reference scaled once.
            auto trimmed = makeWidener (s);
            const auto output = processed (*trimmed, input);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < output.getNumSamples(); ++i)
                    ASSERT_EQ (output.getSample (ch, i), reference.getSample (ch, i) * gain) << "sample " << i;
        }
    }
}

//==============================================================================
TEST (StereoWidener, StudioAndLiveDifferOnlyInTheSyntheticSide)
{
    for (const int mode : { legacy, adaptive })
    {
        SCOPED_TRACE (describe (mode, live));
        const auto input = makeNoise (2, 8 * blockSize, 15);

        auto liveSettings = settingsFor (mode, live, 0.8f);
        liveSettings.outputTrimDb = 0.0f;
        auto studioSettings = liveSettings;
        studioSettings.quality = studio;
        auto liveWidener   = makeWidener (liveSettings);
        auto studioWidener = makeWidener (studioSettings);
        const auto liveOut   = processed (*liveWidener, input);
        const auto studioOut = processed (*studioWidener, input);

        // Both qualities must carry the same modelled mid, so quality can only change the side.
        const auto mid = expectedOutputMid (mode, 0.8f, input);
        float largestSideDifference = 0.0f;

        for (int i = 0; i < input.getNumSamples(); ++i)
        {
            const float ll = liveOut.getSample (0, i), lr = liveOut.getSample (1, i);
            const float sl = studioOut.getSample (0, i), sr = studioOut.getSample (1, i);
            ASSERT_NEAR ((ll + lr) * 0.5f, mid[(size_t) i], 4.0e-6f * (std::abs (ll) + std::abs (lr) + 1.0f));
            ASSERT_NEAR ((sl + sr) * 0.5f, mid[(size_t) i], 4.0e-6f * (std::abs (sl) + std::abs (sr) + 1.0f));
            largestSideDifference = std::max (largestSideDifference, std::abs ((ll - lr) - (sl - sr)));
        }

        EXPECT_GT (largestSideDifference, 0.01f);

        // Without a synthetic side the two qualities give identical output.
        auto liveFlat = liveSettings;
        // With depth 0 there is no synthetic side, and the two qualities must then agree bit for
        // bit.
        liveFlat.depth = 0.0f;
        auto studioFlat = liveFlat;
        studioFlat.quality = studio;
        auto a = makeWidener (liveFlat);
        auto b = makeWidener (studioFlat);
        EXPECT_TRUE (buffersEqual (processed (*a, input), processed (*b, input)));
    }
}

//==============================================================================
namespace
{
    // Output side, (left - right) / 2, of a freshly prepared widener.
    std::vector<float> outputSide (const WidenerSettings& s, const juce::AudioBuffer<float>& input)
    {
        auto widener = makeWidener (s);
        const auto output = processed (*widener, input);
        std::vector<float> side;

        for (int i = 0; i < output.getNumSamples(); ++i)
            side.push_back ((output.getSample (0, i) - output.getSample (1, i)) * 0.5f);

        return side;
    }

    void expectSidesMatch (const std::vector<float>& actual, const std::vector<float>& expected)
    {
        float largest = 0.0f;

        for (size_t i = 0; i < actual.size(); ++i)
        {
            // A relative tolerance of 1e-5 plus an absolute floor of 1e-6, so samples where the
            // expected side is near zero are not held to an impossible relative bound.
            ASSERT_NEAR (actual[i], expected[i], 1.0e-5f * std::abs (expected[i]) + 1.0e-6f) << "sample " << i;
            largest = std::max (largest, std::abs (expected[i]));
        }

        // Guards against a vacuous pass where both sides are silent.
        EXPECT_GT (largest, 0.02f); // there was a side to compare
    }

    // Dual-mono input without mono safety keeps the correlation guard and the
    // side limiter at unity, so the output side is the synthetic side itself.
    WidenerSettings unguarded (int mode, float width)
    {
        auto s = settingsFor (mode, live, width);
        // Nonzero depth and both band widths, so each band adds its own synthetic side.
        s.depth = 0.5f;
        s.bodyWidth = 0.6f;
        s.presenceWidth = 0.8f;
        s.monoSafety = 0.0f;
        s.outputTrimDb = 0.0f;
        return s;
    }
}

TEST (StereoWidener, BodyAndPresenceSidesAdd)
{
    const auto input = makeDualMono (6 * blockSize, 22);

    for (const int mode : { legacy, adaptive })
    {
        SCOPED_TRACE (describe (mode, live));
        const auto both = unguarded (mode, 0.4f);
        auto bodyOnly = both;
        bodyOnly.presenceWidth = 0.0f;
        auto presenceOnly = both;
        presenceOnly.bodyWidth = 0.0f;

        const auto body = outputSide (bodyOnly, input);
        const auto presence = outputSide (presenceOnly, input);
        std::vector<float> sum;

        for (size_t i = 0; i < body.size(); ++i)
            sum.push_back (body[i] + presence[i]);

        // The single-band sides must add up to the two-band side, so the bands combine linearly.
        expectSidesMatch (outputSide (both, input), sum);
    }
}

TEST (StereoWidener, AdaptiveSideIsProportionalToDepth)
{
    const auto input = makeDualMono (6 * blockSize, 23);
    auto shallow = unguarded (adaptive, 0.4f);
    shallow.depth = 0.3f;
    auto deep = shallow;
    deep.depth = 0.6f;

    auto doubled = outputSide (shallow, input);
    for (auto& x : doubled)
        x *= 2.0f;

    // Doubling depth from 0.3 to 0.6 must exactly double the Adaptive output side.
    expectSidesMatch (outputSide (deep, input), doubled);
}

TEST (StereoWidener, LegacyBodySideDependsOnDepthTimesWidth)
{
    // Without presence, width reaches the Legacy side only through the
    // widening amount, depth times width; elsewhere it lifts the mid.
    const auto input = makeDualMono (6 * blockSize, 24);
    auto a = unguarded (legacy, 0.8f);
    a.presenceWidth = 0.0f;
    a.depth = 0.5f;
    auto b = a;
    b.width = 0.5f;
    b.depth = 0.8f;

    // a has depth × width = 0.5 × 0.8 = 0.4 and b has 0.8 × 0.5 = 0.4. Equal products must give
    // the same Legacy side.
    expectSidesMatch (outputSide (b, input), outputSide (a, input));
}

//==============================================================================
TEST (StereoWidener, QualityOrModeSwitchAfterSilenceMatchesAFreshlyPreparedWidener)
{
    // From silence the only state a switch can leave behind is what it failed
    // to configure or clear (allpass stages, side low-pass, LFO phases).
    struct Case
    {
        Config from;
        Config to;
    };

    // Quality-only switches in both modes, mode-only switches, and one switch that changes both.
    const Case cases[] = {
        { { legacy, live },     { legacy, studio } },
        { { legacy, studio },   { legacy, live } },
        { { adaptive, live },   { adaptive, studio } },
        { { adaptive, studio }, { adaptive, live } },
        { { legacy, live },     { adaptive, live } },
        { { adaptive, studio }, { legacy, studio } },
        { { legacy, studio },   { adaptive, live } },
    };

    const auto input = makeNoise (2, 4 * blockSize, 16);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (describe (c.from.mode, c.from.quality) + " -> " + describe (c.to.mode, c.to.quality));
        const auto target = settingsFor (c.to.mode, c.to.quality, 0.8f);

        auto switched = makeWidener (settingsFor (c.from.mode, c.from.quality, 0.8f));
        // Silence leaves no signal in the filters, so after the switch the only possible
        // difference from a fresh widener is configuration the switch failed to redo.
        processed (*switched, makeSilence (2, 3 * blockSize));
        switched->settings = target;

        auto fresh = makeWidener (target);
        auto unswitched = makeWidener (settingsFor (c.from.mode, c.from.quality, 0.8f));
        unswitched->settings = target;
        // unswitched takes the target's other fields but keeps the old mode and quality. It must
        // differ from fresh, which proves the configuration change affects the output and that the
        // match above is not trivially true.
        unswitched->settings.mode = c.from.mode;
        unswitched->settings.quality = c.from.quality;

        const auto expected = processed (*fresh, input);
        EXPECT_TRUE (buffersEqual (processed (*switched, input), expected));
        EXPECT_FALSE (buffersEqual (processed (*unswitched, input), expected));
    }
}

TEST (StereoWidener, SwitchClearsThePathBeingEnteredSoItStartsFromSilence)
{
    struct Case
    {
        const char* name;
        std::vector<Config> history; // one block of noise each
        Config next;                 // then silence
        bool expectSilence;
    };

    // A switch is expected to silence tails at once. Without a switch, the state left by the last
    // noise block must still produce sound in the silent block.
    const std::vector<Case> cases = {
        { "quality switch",           { { legacy, live } },                         { legacy, studio },   true },
        { "quality switch, adaptive", { { adaptive, studio } },                     { adaptive, live },   true },
        { "re-entering Legacy",       { { legacy, live }, { adaptive, live } },     { legacy, live },     true },
        { "re-entering Adaptive",     { { adaptive, live }, { legacy, live } },     { adaptive, live },   true },
        { "no switch keeps tails",    { { legacy, live } },                         { legacy, live },     false },
        { "no switch, adaptive",      { { adaptive, studio } },                     { adaptive, studio }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Built in the first history configuration, so the first step is not itself a switch.
        auto widener = makeWidener (settingsFor (c.history.front().mode, c.history.front().quality, 1.0f));

        // Each history step gets its own seed: 20, then 21, and so on.
        int seed = 20;
        for (const auto& step : c.history)
        {
            widener->settings = settingsFor (step.mode, step.quality, 1.0f);
            processed (*widener, makeNoise (2, 2 * blockSize, seed++));
        }

        widener->settings = settingsFor (c.next.mode, c.next.quality, 1.0f);
        auto silence = makeSilence (2, blockSize);
        widener->process (silence);
        EXPECT_EQ (isSilent (silence), c.expectSilence);
    }
}

TEST (StereoWidener, TransientDetectorsKeepTheirStateAcrossAModeChange)
{
    // Two wideners differ only in what they heard before a round trip through
    // the Adaptive path; the Legacy path and the correlation state are cleared
    // on re-entry, so only the transient detectors can tell them apart. Steady
    // tones keep the detectors of the one that heard them low, while the other
    // sees the tones start as a transient.
    const auto s = settingsFor (legacy, live, 1.0f);
    auto heardTones   = makeWidener (s);
    auto heardNothing = makeWidener (s);

    // One widener hears eight blocks of steady tones and the other hears silence. After that both
    // take the same path.
    processed (*heardTones, makeTones (8 * blockSize, 0));
    processed (*heardNothing, makeSilence (2, 8 * blockSize));

    auto adaptiveSettings = s;
    adaptiveSettings.mode = adaptive;
    // The start offsets keep the middle and final tone segments continuous with the first eight
    // blocks.
    const auto between = makeTones (blockSize, 8 * blockSize);

    for (auto* w : { heardTones.get(), heardNothing.get() })
    {
        w->settings = adaptiveSettings;
        processed (*w, between);
        w->settings = s;
    }

    const auto input = makeTones (blockSize, 9 * blockSize);
    // Identical input must still give different output, which can only come from detector state
    // carried through the Adaptive round trip.
    EXPECT_FALSE (buffersEqual (processed (*heardTones, input), processed (*heardNothing, input)));
}

//==============================================================================
TEST (StereoWidener, LowCrossoverReachesItsTargetOnTheThirdBlock)
{
    // At 48 kHz the 1200-sample ramp is sampled at the end of each 512-sample
    // block: 512, 1024, then past the end. An impulse after silent blocks shows
    // which crossover the block runs with.
    for (const int mode : { legacy, adaptive })
    {
        for (int impulseBlock = 1; impulseBlock <= 3; ++impulseBlock)
        {
            SCOPED_TRACE (describe (mode, live) + ", impulse in block " + std::to_string (impulseBlock));

            auto atStart = settingsFor (mode, live, 0.8f);
            atStart.lowMonoHz = 300.0f;
            auto atTarget = atStart;
            atTarget.lowMonoHz = 600.0f;

            auto ramping = makeWidener (atStart);
            // ramping is prepared at 300 Hz and then told 600 Hz, so its crossover ramps. settled
            // starts at 600 Hz, and unmoved stays at 300 Hz.
            ramping->settings = atTarget;
            auto settled = makeWidener (atTarget);
            auto unmoved = makeWidener (atStart);

            auto input = makeSilence (2, 4 * blockSize);
            // The impulse opens block impulseBlock and everything before it is silent, so the
            // response shows which crossover that block runs with. The uneven 0.25 right channel
            // gives the impulse a side as well as a mid.
            input.setSample (0, (impulseBlock - 1) * blockSize, 1.0f);
            input.setSample (1, (impulseBlock - 1) * blockSize, 0.25f);

            const auto rampingOut = processed (*ramping, input);
            const auto settledOut = processed (*settled, input);
            const auto unmovedOut = processed (*unmoved, input);

            // Only with the impulse in block 3 must the whole output match the settled widener. In
            // every case it must differ from the unmoved one, so the ramp has already moved by
            // block 1.
            EXPECT_EQ (buffersEqual (rampingOut, settledOut), impulseBlock == 3);
            EXPECT_FALSE (buffersEqual (rampingOut, unmovedOut));
        }
    }
}

TEST (StereoWidener, EmptyBlocksLeaveTheOutputSequenceUnchanged)
{
    for (const auto& c : allConfigs)
    {
        SCOPED_TRACE (describe (c.mode, c.quality));
        const auto s = settingsFor (c.mode, c.quality, 0.8f);

        auto changed = settingsFor (1 - c.mode, 1 - c.quality, 0.4f);
        // From block 3 on, mode, quality, width and crossover all change. Empty blocks carrying
        // the new settings must not advance a ramp or apply the switch any differently.
        changed.lowMonoHz = 500.0f;

        auto withEmpty = makeWidener (s);
        auto without   = makeWidener (s);
        const auto input = makeNoise (2, 6 * blockSize, 40);

        juce::AudioBuffer<float> a (input), b (input);
        // Two channels but zero samples.
        juce::AudioBuffer<float> empty (2, 0);

        for (int block = 0; block < 6; ++block)
        {
            const auto& blockSettings = block < 3 ? s : changed;
            withEmpty->settings = blockSettings;
            without->settings = blockSettings;

            // Empty calls come both before and after each real block, including at the block where
            // the settings change.
            withEmpty->process (empty);
            juce::AudioBuffer<float> viewA (a.getArrayOfWritePointers(), 2, block * blockSize, blockSize);
            juce::AudioBuffer<float> viewB (b.getArrayOfWritePointers(), 2, block * blockSize, blockSize);
            withEmpty->process (viewA);
            withEmpty->process (empty);
            without->process (viewB);
        }

        EXPECT_TRUE (buffersEqual (a, b));
    }
}

TEST (StereoWidener, PrepareAgainStartsOverFromTheCurrentSettings)
{
    for (const auto& c : allConfigs)
    {
        SCOPED_TRACE (describe (c.mode, c.quality));
        auto s = settingsFor (c.mode, c.quality, 0.8f);
        s.lowMonoHz = 450.0f;

        auto used = makeWidener (settingsFor (1 - c.mode, 1 - c.quality, 0.3f));
        processed (*used, makeNoise (2, 5 * blockSize, 50));
        used->settings = s;
        processed (*used, makeNoise (2, 5 * blockSize, 51));
        // used has run in the opposite configuration and then in s. After prepare it must match a
        // widener prepared fresh with s, so prepare picks up the current settings and drops all
        // earlier state.
        used->prepare (48000.0);

        auto fresh = makeWidener (s);
        const auto input = makeNoise (2, 5 * blockSize, 52);
        EXPECT_TRUE (buffersEqual (processed (*used, input), processed (*fresh, input)));
    }
}

//==============================================================================
TEST (StereoWidener, StaysFiniteAndBoundedForFullScaleNoise)
{
    struct Input
    {
        const char* name;
        juce::AudioBuffer<float> buffer;
    };

    // One second at 48 kHz per input.
    const int length = 48000;
    auto antiPhase = makeDualMono (length, 61);
    // Inverting channel 1 gives zero mid and full side, the opposite extreme from dual mono.
    antiPhase.applyGain (1, 0, length, -1.0f);

    const Input inputs[] = {
        { "independent", makeNoise (2, length, 60) },
        { "dual mono", makeDualMono (length, 62) },
        { "anti-phase", std::move (antiPhase) },
    };

    // Every widening control at its maximum and every safety control off, with the crossover at
    // the lowest value used in these tests.
    auto extreme = [] (int mode, int quality, float width)
    {
        auto s = settingsFor (mode, quality, width);
        s.depth = 1.0f;
        s.bodyWidth = 1.0f;
        s.presenceWidth = 1.0f;
        s.transientProtect = 0.0f;
        s.motion = 1.0f;
        s.monoSafety = 0.0f;
        s.lowMonoHz = 80.0f;
        return s;
    };

    for (const auto& c : allConfigs)
    {
        for (const float width : { 0.01f, 0.25f, 0.5f, 0.75f, 1.0f })
        {
            for (const bool useExtreme : { false, true })
            {
                auto s = useExtreme ? extreme (c.mode, c.quality, width) : settingsFor (c.mode, c.quality, width);

                for (const auto& in : inputs)
                {
                    SCOPED_TRACE (describe (c.mode, c.quality) + ", width " + std::to_string (width)
                                  + (useExtreme ? ", extreme" : "") + ", " + in.name);
                    auto widener = makeWidener (s);
                    const auto output = processed (*widener, in.buffer);

                    float peak = 0.0f;

                    for (int ch = 0; ch < 2; ++ch)
                        for (int i = 0; i < length; ++i)
                        {
                            const float x = output.getSample (ch, i);
                            ASSERT_TRUE (std::isfinite (x));
                            peak = std::max (peak, std::abs (x));
                        }

                    // A loose bound: the inputs stay below 1 in magnitude, so this only catches
                    // runaway gain or instability, not small overshoot.
                    EXPECT_LT (peak, 8.0f);
                }
            }
        }
    }
}
