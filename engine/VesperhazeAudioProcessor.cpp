#include "engine/VesperhazeAudioProcessor.h"

#include "editor/VesperhazeAudioProcessorEditor.h"

#include "engine/MacroMappings.h"
#include "engine/ParameterIDs.h"
#include "engine/StateBlob.h"

VesperhazeAudioProcessor::VesperhazeAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, juce::Identifier ("PARAMETERS"), createParameterLayout())
{
}

VesperhazeAudioProcessor::~VesperhazeAudioProcessor() = default;

const juce::String VesperhazeAudioProcessor::getName() const { return "Vesperhaze"; }

void VesperhazeAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    widener.prepare (sampleRate);
    prepareToneProtection (sampleRate, maximumExpectedSamplesPerBlock);
}

void VesperhazeAudioProcessor::prepareToneProtection (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // The transform size, and so the latency, follows the quality only here.
    suppressor.prepare (sampleRate, isParameterOn (parameters, ParameterIDs::quality));
    suppressorActive.store (false, std::memory_order_relaxed);
    setLatencySamples (0);

    const int ringLength = juce::jmax (suppressor.channels[0].engine.fftSize, 1);
    if (dryDelayLine.getNumChannels() != 2 || dryDelayLine.getNumSamples() != ringLength)
        dryDelayLine.setSize (2, ringLength, false, false, true);
    dryDelayLine.clear();

    const int blockLength = juce::jmax (maximumExpectedSamplesPerBlock, 0);
    if (delayedDryBuffer.getNumChannels() != 2 || delayedDryBuffer.getNumSamples() != blockLength)
        delayedDryBuffer.setSize (2, blockLength, false, false, true);

    dryDelayWritePosition = 0;
}

void VesperhazeAudioProcessor::releaseResources() {}

void VesperhazeAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // A mono input arrives in channel 0; channel 1 holds whatever the host left
    // there. The copy also runs while bypassed, so a bypassed mono-to-stereo
    // instance plays its input on both sides rather than that garbage.
    if (getTotalNumInputChannels() == 1 && buffer.getNumChannels() > 1)
        buffer.copyFrom (1, 0, buffer, 0, 0, buffer.getNumSamples());

    // Bypass: nothing else of the block runs, tone protection stays as it was.
    if (isParameterOn (parameters, ParameterIDs::bypass))
        return;

    processToneProtection (buffer);

    widener.settings = makeWidenerSettings (parameters);
    widener.process (buffer);
}

void VesperhazeAudioProcessor::processToneProtection (juce::AudioBuffer<float>& buffer)
{
    namespace id = ParameterIDs;

    const float resonanceAmount = rawParameterValue (parameters, id::resonanceAmount);
    const float harshnessAmount = rawParameterValue (parameters, id::harshnessAmount);
    const bool engaged = ! isParameterOn (parameters, id::resonanceBypass)
                      && (resonanceAmount > 0.0f || harshnessAmount > 0.0f);

    if (engaged != suppressorActive.load (std::memory_order_relaxed))
    {
        suppressorActive.store (engaged, std::memory_order_relaxed);
        suppressor.reset();
        setLatencySamples (engaged ? suppressor.channels[0].engine.fftSize : 0);
    }

    if (! engaged)
        return;

    const int delayLength = suppressor.channels[0].engine.fftSize;
    const bool delta = isParameterOn (parameters, id::resonanceDeltaMonitor)
                    && delayLength > 0
                    && dryDelayLine.getNumSamples() >= delayLength;

    if (delta)
        delayDry (buffer, delayLength);

    suppressor.setSettings (makeSuppressorSettings (parameters, resonanceAmount, harshnessAmount));
    suppressor.processChannels (buffer);

    if (delta)
    {
        const int numChannels = juce::jmin (buffer.getNumChannels(), delayedDryBuffer.getNumChannels());
        const int numSamples = buffer.getNumSamples();

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto* out = buffer.getWritePointer (ch);
            const auto* dry = delayedDryBuffer.getReadPointer (ch);

            for (int i = 0; i < numSamples; ++i)
                out[i] = dry[i] - out[i];
        }
    }
}

// Swaps each input sample with the ring's sample from delayLength samples ago,
// so delayedDryBuffer holds the dry input aligned with the transform's latency.
void VesperhazeAudioProcessor::delayDry (const juce::AudioBuffer<float>& buffer, int delayLength)
{
    const int numSamples = buffer.getNumSamples();

    if (delayedDryBuffer.getNumSamples() < numSamples)
        delayedDryBuffer.setSize (2, numSamples, false, false, true); // a block larger than announced

    // Channels are independent, so each runs through the block on its own.
    const int numChannels = juce::jmin (buffer.getNumChannels(), dryDelayLine.getNumChannels());
    const int start = dryDelayWritePosition;

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* ring = dryDelayLine.getWritePointer (ch);
        auto* delayed = delayedDryBuffer.getWritePointer (ch);
        const auto* in = buffer.getReadPointer (ch);
        int w = start;

        for (int j = 0; j < numSamples; ++j)
        {
            delayed[j] = ring[w];
            ring[w] = in[j];
            if (++w == delayLength)
                w = 0;
        }
    }

    dryDelayWritePosition = (int) ((start + (juce::int64) numSamples) % delayLength);
}

double VesperhazeAudioProcessor::getTailLengthSeconds() const { return 0.05; }
bool VesperhazeAudioProcessor::acceptsMidi() const { return false; }
bool VesperhazeAudioProcessor::producesMidi() const { return false; }

juce::AudioProcessorParameter* VesperhazeAudioProcessor::getBypassParameter() const
{
    return parameters.getParameter (ParameterIDs::bypass);
}

juce::AudioProcessorEditor* VesperhazeAudioProcessor::createEditor()
{
    return new VesperhazeAudioProcessorEditor (*this);
}

bool VesperhazeAudioProcessor::hasEditor() const { return true; }

int VesperhazeAudioProcessor::getNumPrograms() { return 1; }
int VesperhazeAudioProcessor::getCurrentProgram() { return 0; }
void VesperhazeAudioProcessor::setCurrentProgram (int) {}
const juce::String VesperhazeAudioProcessor::getProgramName (int) { return {}; }
void VesperhazeAudioProcessor::changeProgramName (int, const juce::String&) {}

void VesperhazeAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = parameters.copyState();

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void VesperhazeAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (! StateBlob::hasSafeText (data, sizeInBytes))
        return;

    const auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || ! xml->hasTagName (parameters.state.getType()))
        return;

    auto tree = juce::ValueTree::fromXml (*xml);
    StateBlob::removeUnreadableValues (tree, parameters);

    // A parameter the blob does not mention keeps its current value (the value
    // tree alone would fall back to the default).
    for (auto* parameter : getParameters())
    {
        const auto& id = static_cast<juce::RangedAudioParameter*> (parameter)->getParameterID();

        if (! tree.getChildWithProperty ("id", id).isValid())
            tree.appendChild (juce::ValueTree ("PARAM", { { "id", id },
                                                          { "value", rawParameterValue (parameters, id.toRawUTF8()) } }),
                              nullptr);
    }

    parameters.replaceState (tree);
}

bool VesperhazeAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getChannelSet (true, 0);
    const auto out = layouts.getChannelSet (false, 0);

    return (in == juce::AudioChannelSet::mono() || in == juce::AudioChannelSet::stereo())
        && out == juce::AudioChannelSet::stereo();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VesperhazeAudioProcessor();
}
