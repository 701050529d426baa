#include "tests/host/HostFixture.h"

namespace
{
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
    ASSERT_TRUE (plugin->setBusesLayout (layout));

    plugin->getBypassParameter()->setValueNotifyingHost (1.0f);
    plugin->prepareToPlay (48000.0, 4096);

    juce::MidiBuffer midi;
    int offset = 0;
    for (int blockSize : { 512, 64, 1000, 1, 4096, 333 })
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        fillSine (buffer, 0, 440.0f, 48000.0, offset);
        buffer.copyFrom (1, 0, buffer, 0, 0, blockSize);
        buffer.applyGain (1, 0, blockSize, -7.0f); // stale content in the second channel
        const juce::AudioBuffer<float> input (buffer);

        plugin->processBlock (buffer, midi);
        offset += blockSize;

        for (int i = 0; i < blockSize; ++i)
        {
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
