#include "engine/ParameterIDs.h"
#include "engine/VesperhazeAudioProcessor.h"
#include "tests/helpers/AllocationCounter.h"

#include <gtest/gtest.h>

namespace
{
    namespace id = ParameterIDs;

    void setRaw (VesperhazeAudioProcessor& p, const char* paramId, float raw)
    {
        auto* param = p.parameters.getParameter (paramId);
        param->setValueNotifyingHost (param->convertTo0to1 (raw));
    }

    juce::AudioBuffer<float> noise (int channels, int samples, juce::Random& random, float level = 0.5f)
    {
        juce::AudioBuffer<float> b (channels, samples);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < samples; ++i)
                b.setSample (ch, i, level * (2.0f * random.nextFloat() - 1.0f));
        return b;
    }

    bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
            return false;
        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * (size_t) a.getNumSamples()) != 0)
                return false;
        return true;
    }

    void setMonoInput (VesperhazeAudioProcessor& p)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::mono());
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        ASSERT_TRUE (p.setBusesLayout (layout));
    }

    // Level of one frequency in a signal (single-bin DFT).
    double toneLevel (const float* x, int n, double frequency, double sampleRate)
    {
        double re = 0, im = 0;
        for (int i = 0; i < n; ++i)
        {
            const double phase = juce::MathConstants<double>::twoPi * frequency * i / sampleRate;
            re += x[i] * std::cos (phase);
            im += x[i] * std::sin (phase);
        }
        return 2.0 * std::sqrt (re * re + im * im) / n;
    }

    struct Block
    {
        explicit Block (VesperhazeAudioProcessor& processor) : p (processor) {}

        VesperhazeAudioProcessor& p;
        juce::MidiBuffer midi;

        void operator() (juce::AudioBuffer<float>& buffer) { p.processBlock (buffer, midi); }
    };
}

TEST (ProcessorBlock, BypassLeavesTheBufferExactly)
{
    VesperhazeAudioProcessor p;
    setRaw (p, id::bypass, 1.0f);
    setRaw (p, id::resonanceAmount, 0.8f);
    p.prepareToPlay (48000.0, 512);

    juce::Random random (1);
    Block run { p };
    for (int block = 0; block < 4; ++block)
    {
        auto buffer = noise (2, 512, random);
        const auto input = buffer;
        run (buffer);
        EXPECT_TRUE (identical (buffer, input));
    }
    // Bypass freezes tone protection: it never engaged.
    EXPECT_FALSE (p.suppressorActive.load());
    EXPECT_EQ (p.getLatencySamples(), 0);
}

TEST (ProcessorBlock, MonoInputAtZeroWidthReachesBothOutputsExactly)
{
    VesperhazeAudioProcessor p;
    setMonoInput (p);
    setRaw (p, id::width, 0.0f);
    p.prepareToPlay (44100.0, 256);

    juce::Random random (2);
    Block run { p };
    for (int size : { 256, 13, 0, 256 })
    {
        auto buffer = noise (2, size, random);
        const auto input = buffer;
        run (buffer);
        for (int i = 0; i < size; ++i)
        {
            ASSERT_EQ (buffer.getSample (0, i), input.getSample (0, i));
            ASSERT_EQ (buffer.getSample (1, i), input.getSample (0, i));
        }
    }
}

TEST (ProcessorBlock, BypassedMonoInputIsMirrored)
{
    VesperhazeAudioProcessor p;
    setMonoInput (p);
    setRaw (p, id::bypass, 1.0f);
    p.prepareToPlay (48000.0, 128);

    juce::Random random (3);
    auto buffer = noise (2, 128, random);
    const auto input = buffer;
    Block { p } (buffer);
    for (int i = 0; i < 128; ++i)
    {
        EXPECT_EQ (buffer.getSample (0, i), input.getSample (0, i));
        EXPECT_EQ (buffer.getSample (1, i), input.getSample (0, i));
    }
}

TEST (ProcessorBlock, EngagementSwitchesLatency)
{
    VesperhazeAudioProcessor p;
    p.prepareToPlay (48000.0, 256);
    juce::Random random (4);
    Block run { p };
    auto block = [&] { auto b = noise (2, 256, random); run (b); };

    block();
    EXPECT_FALSE (p.suppressorActive.load());
    EXPECT_EQ (p.getLatencySamples(), 0);

    setRaw (p, id::resonanceAmount, 0.3f);
    block();
    EXPECT_TRUE (p.suppressorActive.load());
    EXPECT_EQ (p.getLatencySamples(), 1024);

    // Quality follows the transform size only at prepare.
    setRaw (p, id::quality, 1.0f);
    block();
    EXPECT_EQ (p.getLatencySamples(), 1024);

    setRaw (p, id::resonanceBypass, 1.0f);
    block();
    EXPECT_FALSE (p.suppressorActive.load());
    EXPECT_EQ (p.getLatencySamples(), 0);

    setRaw (p, id::resonanceBypass, 0.0f);
    setRaw (p, id::resonanceAmount, 0.0f);
    setRaw (p, id::harshnessAmount, 0.2f);
    block();
    EXPECT_EQ (p.getLatencySamples(), 1024);

    // Bypass keeps the state and the latency as they were.
    setRaw (p, id::bypass, 1.0f);
    setRaw (p, id::harshnessAmount, 0.0f);
    block();
    EXPECT_TRUE (p.suppressorActive.load());
    EXPECT_EQ (p.getLatencySamples(), 1024);
    setRaw (p, id::bypass, 0.0f);
    block();
    EXPECT_EQ (p.getLatencySamples(), 0);

    // A new preparation in Studio disengages, then engages at 2048.
    setRaw (p, id::harshnessAmount, 0.5f);
    p.prepareToPlay (48000.0, 256);
    EXPECT_FALSE (p.suppressorActive.load());
    EXPECT_EQ (p.getLatencySamples(), 0);
    block();
    EXPECT_EQ (p.getLatencySamples(), 2048);
}

// With the widener passing audio untouched (width 0), the delta monitor gives
// the dry input delayed by the transform size minus the suppressed signal.
TEST (ProcessorBlock, DeltaMonitorIsDelayedDryMinusProcessed)
{
    for (bool studio : { false, true })
    {
        VesperhazeAudioProcessor withDelta, withoutDelta;
        for (auto* p : { &withDelta, &withoutDelta })
        {
            setRaw (*p, id::width, 0.0f);
            setRaw (*p, id::resonanceAmount, 0.9f);
            setRaw (*p, id::harshnessAmount, 0.6f);
            setRaw (*p, id::quality, studio ? 1.0f : 0.0f);
            p->prepareToPlay (48000.0, 300);
        }
        setRaw (withDelta, id::resonanceDeltaMonitor, 1.0f);

        const int latency = studio ? 2048 : 1024;
        juce::Random random (5);
        std::vector<float> dry[2];
        Block runDelta { withDelta }, runPlain { withoutDelta };
        int position = 0;

        for (int size : { 300, 77, 1, 300, 512, 300, 1000, 300, 300 }) // includes blocks larger than announced
        {
            auto input = noise (2, size, random);
            for (int i = 0; i < size; ++i)
                input.addSample (0, i, 0.8f * std::sin (0.13f * float (position + i)));
            for (int ch = 0; ch < 2; ++ch)
                dry[ch].insert (dry[ch].end(), input.getReadPointer (ch), input.getReadPointer (ch) + size);

            auto delta = input, processed = input;
            runDelta (delta);
            runPlain (processed);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < size; ++i)
                {
                    const int t = position + i - latency;
                    const float delayedDry = t >= 0 ? dry[ch][(size_t) t] : 0.0f;
                    ASSERT_EQ (delta.getSample (ch, i), delayedDry - processed.getSample (ch, i))
                        << "studio " << studio << " channel " << ch << " sample " << position + i;
                }
            position += size;
        }
    }
}

TEST (ProcessorBlock, DeltaMonitorHasNoEffectWhileDisengaged)
{
    VesperhazeAudioProcessor a, b;
    setRaw (b, id::resonanceDeltaMonitor, 1.0f);
    setRaw (a, id::resonanceBypass, 1.0f);
    setRaw (b, id::resonanceBypass, 1.0f);
    setRaw (a, id::resonanceAmount, 0.5f);
    setRaw (b, id::resonanceAmount, 0.5f);
    a.prepareToPlay (48000.0, 512);
    b.prepareToPlay (48000.0, 512);

    juce::Random random (6);
    for (int block = 0; block < 4; ++block)
    {
        auto x = noise (2, 512, random), y = x;
        Block { a } (x);
        Block { b } (y);
        EXPECT_TRUE (identical (x, y));
    }
}

// A strong narrow tone over a noise floor is pulled down, by no more than the
// largest reduction the settings allow.
TEST (ProcessorBlock, ToneProtectionReducesANarrowResonance)
{
    VesperhazeAudioProcessor off, on;
    for (auto* p : { &off, &on })
    {
        setRaw (*p, id::width, 0.0f);
        p->prepareToPlay (48000.0, 512);
    }
    setRaw (on, id::resonanceAmount, 1.0f); // up to 24 dB

    const double toneHz = 1500.0;
    juce::Random random (7);
    std::vector<float> outOff, outOn;
    for (int block = 0; block < 200; ++block)
    {
        auto x = noise (2, 512, random, 0.02f);
        for (int i = 0; i < 512; ++i)
        {
            const float s = 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * toneHz * (block * 512 + i) / 48000.0);
            x.addSample (0, i, s);
            x.addSample (1, i, s);
        }
        auto y = x;
        Block { off } (x);
        Block { on } (y);
        outOff.insert (outOff.end(), x.getReadPointer (0), x.getReadPointer (0) + 512);
        outOn.insert (outOn.end(), y.getReadPointer (0), y.getReadPointer (0) + 512);
    }

    const int n = 48000;
    const auto start = outOn.size() - (size_t) n;
    const double reductionDb = juce::Decibels::gainToDecibels (toneLevel (outOn.data() + start, n, toneHz, 48000.0)
                                                              / toneLevel (outOff.data() + start, n, toneHz, 48000.0));
    EXPECT_LT (reductionDb, -6.0);
    EXPECT_GT (reductionDb, -24.5);
    EXPECT_GT (on.suppressor.channels[0].currentMaxReductionDb.load(), 6.0f);
    EXPECT_LE (on.suppressor.channels[0].currentMaxReductionDb.load(), 24.0f + 1e-3f);
}

// After the first blocks the audio path allocates nothing: tone protection
// with the delta monitor, both modes, and the crossover moving every block.
TEST (ProcessorBlock, SteadyStateAllocatesNothing)
{
    for (float mode : { 0.0f, 1.0f })
    {
        VesperhazeAudioProcessor p;
        setRaw (p, id::widenerMode, mode);
        setRaw (p, id::resonanceAmount, 0.7f);
        setRaw (p, id::harshnessAmount, 0.4f);
        setRaw (p, id::resonanceDeltaMonitor, 1.0f);
        setRaw (p, id::lowMonoManual, 1.0f);
        p.prepareToPlay (48000.0, 512);

        juce::Random random (8);
        Block run { p };
        auto buffer = noise (2, 512, random);
        run (buffer); // engages
        run (buffer);

        for (int block = 0; block < 20; ++block)
        {
            setRaw (p, id::lowMono, block % 2 == 0 ? 120.0f : 480.0f);
            setRaw (p, id::width, 0.1f + 0.04f * (float) block);
            buffer = noise (2, 512, random);
            AllocationCounter allocations;
            run (buffer);
            ASSERT_EQ (allocations.count(), 0u) << "mode " << mode << " block " << block;
        }
    }
}
