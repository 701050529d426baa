/*
 * Drives freshly loaded instances directly through processBlock with generated signals, checking
 * that bypass passes audio through bit for bit, that each widener mode widens while keeping the
 * mono sum, and that tone protection's latency reaches the host. Each test loads its own instance
 * through HostFixture::load, sets parameters, calls prepareToPlay, runs blocks in place and ends
 * with releaseResources. The latency test pumps the message loop after every block, so the
 * wrapper's messages have arrived before getLatencySamples is read.
 */
#include "tests/host/HostFixture.h"

namespace
{
    // Writes a sine at peak 0.5; offset is the absolute index of the block's first sample, so a
    // block that starts at offset 512 continues the phase of the block before it without a jump.
    void fillSine (juce::AudioBuffer<float>& buffer, int channel, float frequency, double sampleRate, int offset)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (channel, i, 0.5f * std::sin (float (juce::MathConstants<double>::twoPi * frequency * (offset + i) / sampleRate)));
    }
}

// A bypassed mono-to-stereo instance plays its input on both outputs, whatever
// the wrapper leaves in the second channel, at every block size.
TEST_F (HostFixture, BypassedMonoInputReachesBothOutputs)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::mono());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    // The layout must be accepted before prepareToPlay, so that the plug-in prepares for one input
    // channel inside a two-channel buffer.
    ASSERT_TRUE (plugin->setBusesLayout (layout));

    plugin->getBypassParameter()->setValueNotifyingHost (1.0f);
    // 4096 is the largest block in the list below.
    plugin->prepareToPlay (48000.0, 4096);

    juce::MidiBuffer midi;
    int offset = 0;
    // Sizes of 1, of values that are not powers of two and of the prepared maximum all have to
    // come out bit exact.
    for (int blockSize : { 512, 64, 1000, 1, 4096, 333 })
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        fillSine (buffer, 0, 440.0f, 48000.0, offset);
        buffer.copyFrom (1, 0, buffer, 0, 0, blockSize);
        // Channel 1 now holds -7 times the input, values the outputs must never show.
        buffer.applyGain (1, 0, blockSize, -7.0f); // stale content in the second channel
        // processBlock works in place, so the input is copied first.
        const juce::AudioBuffer<float> input (buffer);

        plugin->processBlock (buffer, midi);
        offset += blockSize;

        for (int i = 0; i < blockSize; ++i)
        {
            // Exact equality: any gain, smoothing or delay under bypass fails here.
            ASSERT_EQ (buffer.getSample (0, i), input.getSample (0, i)) << "block " << blockSize << " sample " << i;
            ASSERT_EQ (buffer.getSample (1, i), input.getSample (0, i)) << "block " << blockSize << " sample " << i;
        }
    }
    plugin->releaseResources();
}

// A bypassed stereo instance returns its input exactly.
TEST_F (HostFixture, BypassReturnsStereoInputUnchanged)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    plugin->getBypassParameter()->setValueNotifyingHost (1.0f);
    plugin->prepareToPlay (48000.0, 512);

    juce::MidiBuffer midi;
    for (int block = 0; block < 8; ++block)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        // Different frequencies per channel, so swapped or mixed channels fail the check.
        fillSine (buffer, 0, 300.0f, 48000.0, block * 512);
        fillSine (buffer, 1, 710.0f, 48000.0, block * 512);
        const juce::AudioBuffer<float> input (buffer);
        plugin->processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                ASSERT_EQ (buffer.getSample (ch, i), input.getSample (ch, i));
    }
    plugin->releaseResources();
}

namespace
{
    double energy (const std::vector<float>& x)
    {
        double sum = 0;
        for (auto v : x)
            sum += (double) v * v;
        // The mean square; jmax keeps an empty vector from dividing by zero, giving 0.
        return sum / (double) juce::jmax<size_t> (x.size(), 1);
    }
}

// Each mode widens: the side signal changes while the mono sum keeps its level.
TEST_F (HostFixture, EachModeWidensAndStaysMonoCompatible)
{
    for (float mode : { 0.0f, 1.0f })
    {
        auto plugin = load();
        ASSERT_NE (plugin, nullptr);
        // The normalised values 0 and 1 select the two modes.
        parameterNamed (*plugin, "Widener Mode")->setValueNotifyingHost (mode);
        parameterNamed (*plugin, "Width")->setValueNotifyingHost (0.8f);
        plugin->prepareToPlay (48000.0, 512);

        // A fixed seed makes the noise, and so the measured gains, repeatable.
        juce::Random random (11);
        juce::MidiBuffer midi;
        std::vector<float> sumIn, sumOut, sideIn, sideOut;

        for (int block = 0; block < 60; ++block)
        {
            juce::AudioBuffer<float> buffer (2, 512);
            for (int i = 0; i < 512; ++i)
            {
                // Mostly-centred material: a shared part and a little of each side.
                const float shared = 0.4f * (2.0f * random.nextFloat() - 1.0f);
                buffer.setSample (0, i, shared + 0.05f * (2.0f * random.nextFloat() - 1.0f));
                buffer.setSample (1, i, shared + 0.05f * (2.0f * random.nextFloat() - 1.0f));
            }
            const juce::AudioBuffer<float> input (buffer);
            plugin->processBlock (buffer, midi);

            // The first 10 blocks, 10 x 512 / 48000 ≈ 0.107 s, are left out of the measurement.
            if (block < 10)
                continue; // let the smoothers settle
            for (int i = 0; i < 512; ++i)
            {
                // Sum is L + R (the mono fold-down), side is L - R.
                sumIn.push_back (input.getSample (0, i) + input.getSample (1, i));
                sideIn.push_back (input.getSample (0, i) - input.getSample (1, i));
                sumOut.push_back (buffer.getSample (0, i) + buffer.getSample (1, i));
                sideOut.push_back (buffer.getSample (0, i) - buffer.getSample (1, i));
            }
        }
        plugin->releaseResources();

        // Energies are powers, hence 10 log10: side energy doubling gives about 3.01 dB, so the
        // check needs more than double.
        const double sideGainDb = 10.0 * std::log10 (energy (sideOut) / energy (sideIn));
        const double monoGainDb = 10.0 * std::log10 (energy (sumOut) / energy (sumIn));
        EXPECT_GT (sideGainDb, 3.0) << "mode " << mode;
        EXPECT_NEAR (monoGainDb, 0.0, 3.0) << "mode " << mode;
    }
}

// The host learns the latency of tone protection: the transform size while it
// is engaged, following the quality of the last preparation.
TEST_F (HostFixture, ToneProtectionLatencyReachesTheHost)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);
    // With Resonance Suppress at its default 0, tone protection is off and the host sees no
    // latency.
    EXPECT_EQ (plugin->getLatencySamples(), 0);

    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer (2, 512);
    // Silence is enough input; pumping lets the wrapper's latency message arrive before the next
    // read.
    auto runBlock = [&] { buffer.clear(); plugin->processBlock (buffer, midi); pumpMessages(); };

    parameterNamed (*plugin, "Resonance Suppress")->setValueNotifyingHost (0.5f);
    runBlock();
    runBlock();
    // Engaged under the default Live quality, latency is 1024 samples.
    EXPECT_EQ (plugin->getLatencySamples(), 1024);

    parameterNamed (*plugin, "Quality")->setValueNotifyingHost (1.0f);
    runBlock();
    // Changing Quality while running leaves the latency of the last preparation in place.
    EXPECT_EQ (plugin->getLatencySamples(), 1024);

    plugin->releaseResources();
    // Preparing again picks up Studio quality, and the latency doubles to 2048.
    plugin->prepareToPlay (48000.0, 512);
    runBlock();
    runBlock();
    EXPECT_EQ (plugin->getLatencySamples(), 2048);

    parameterNamed (*plugin, "Resonance Suppress")->setValueNotifyingHost (0.0f);
    runBlock();
    runBlock();
    // Disengaging returns the latency to 0 without a new preparation.
    EXPECT_EQ (plugin->getLatencySamples(), 0);
    plugin->releaseResources();
}
