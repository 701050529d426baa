#include "engine/VesperhazeAudioProcessor.h"

#include "editor/VesperhazeAudioProcessorEditor.h"

#include "engine/DspMath.h"
#include "engine/MacroMappings.h"
#include "engine/ParameterIDs.h"
#include "engine/StateBlob.h"

#include <algorithm>
#include <utility>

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

namespace
{
    // The two amounts as the block reads them, and whether they call for tone
    // protection: "resonanceBypass" off and either amount above 0.
    struct ToneProtectionAmounts
    {
        float resonance = 0.0f;
        float harshness = 0.0f;
        bool engaged = false;
    };

    ToneProtectionAmounts readToneProtectionAmounts (const juce::AudioProcessorValueTreeState& parameters) noexcept
    {
        namespace id = ParameterIDs;

        ToneProtectionAmounts amounts;
        amounts.resonance = rawParameterValue (parameters, id::resonanceAmount);
        amounts.harshness = rawParameterValue (parameters, id::harshnessAmount);
        amounts.engaged = ! isParameterOn (parameters, id::resonanceBypass)
                       && (amounts.resonance > 0.0f || amounts.harshness > 0.0f);
        return amounts;
    }
}

void VesperhazeAudioProcessor::prepareToneProtection (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // The transform size, and so the latency, follows the quality only here.
    suppressor.prepare (sampleRate, isParameterOn (parameters, ParameterIDs::quality));

    // Tone protection starts engaged when the parameters call for it, with its
    // latency reported now: a host that prepares again on a latency change then
    // reads the delay the audio will have, and the next block changes nothing.
    const bool engaged = readToneProtectionAmounts (parameters).engaged;
    suppressorActive.store (engaged, std::memory_order_relaxed);
    setLatencySamples (engaged ? suppressor.channels[0].engine.fftSize : 0);

    const int ringLength = juce::jmax (suppressor.channels[0].engine.fftSize, 1);
    if (dryDelayLine.getNumChannels() != 2 || dryDelayLine.getNumSamples() != ringLength)
        dryDelayLine.setSize (2, ringLength, false, false, true);
    clearDryDelay();

    if (catchUpBuffer.getNumChannels() != 2 || catchUpBuffer.getNumSamples() != ringLength)
        catchUpBuffer.setSize (2, ringLength, false, false, true);

    bypassedSinceLastBlock = false;

    const int blockLength = juce::jmax (maximumExpectedSamplesPerBlock, 0);
    if (delayedDryBuffer.getNumChannels() != 2 || delayedDryBuffer.getNumSamples() != blockLength)
        delayedDryBuffer.setSize (2, blockLength, false, false, true);
}

void VesperhazeAudioProcessor::releaseResources() {}

void VesperhazeAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // A mono input arrives in channel 0; channel 1 holds whatever the host left
    // there. The copy also runs while bypassed, so a bypassed mono-to-stereo
    // instance plays its input on both sides rather than that garbage.
    if (getTotalNumInputChannels() == 1 && buffer.getNumChannels() > 1)
        buffer.copyFrom (1, 0, buffer, 0, 0, buffer.getNumSamples());

    // A NaN or infinity from upstream would stay in the filter, delay and
    // detector states and silence every later block; it plays as silence instead.
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        zeroNonFinite (buffer.getWritePointer (ch), buffer.getNumSamples());

    // Bypass: the engines stay as they were; the audio keeps the reported latency.
    if (isParameterOn (parameters, ParameterIDs::bypass))
    {
        delayBypassed (buffer);
        bypassedSinceLastBlock = true;
        return;
    }

    processToneProtection (buffer);

    widener.settings = makeWidenerSettings (parameters);
    widener.process (buffer);
}

void VesperhazeAudioProcessor::processToneProtection (juce::AudioBuffer<float>& buffer)
{
    const auto amounts = readToneProtectionAmounts (parameters);
    const bool resumingFromBypass = std::exchange (bypassedSinceLastBlock, false);
    const bool switched = amounts.engaged != suppressorActive.load (std::memory_order_relaxed);

    // A switch starts the transform and the ring afresh, so it needs no catch-up.
    if (switched)
    {
        suppressorActive.store (amounts.engaged, std::memory_order_relaxed);
        suppressor.reset();
        setLatencySamples (amounts.engaged ? suppressor.channels[0].engine.fftSize : 0);
        clearDryDelay();
    }

    if (! amounts.engaged)
        return;

    suppressor.setSettings (makeSuppressorSettings (parameters, amounts.resonance, amounts.harshness));

    if (resumingFromBypass && ! switched)
        catchUpAfterBypass();

    const bool delta = isParameterOn (parameters, ParameterIDs::resonanceDeltaMonitor) && dryDelayLength() > 0;

    if (delta)
        exchangeDry (buffer);
    else
        writeDry (buffer);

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

// The reported latency, when the ring is long enough to delay by it; else 0.
int VesperhazeAudioProcessor::dryDelayLength() const noexcept
{
    const int latency = getLatencySamples();
    return latency > 0 && latency <= dryDelayLine.getNumSamples() ? latency : 0;
}

void VesperhazeAudioProcessor::clearDryDelay() noexcept
{
    dryDelayLine.clear();
    dryDelayWritePosition = 0;
}

// Walks a block of numSamples through the ring in runs that do not wrap:
// segment (blockStart, ringStart, count), then advances the write position.
template <typename SegmentFunction>
void VesperhazeAudioProcessor::forEachDrySegment (int numSamples, SegmentFunction&& segment) noexcept
{
    const int length = dryDelayLength();

    if (length == 0)
        return;

    int position = dryDelayWritePosition;

    for (int start = 0; start < numSamples;)
    {
        const int count = juce::jmin (numSamples - start, length - position);
        segment (start, position, count);
        start += count;
        position += count;

        if (position == length)
            position = 0;
    }

    dryDelayWritePosition = position;
}

// Stores the block's input in the ring.
void VesperhazeAudioProcessor::writeDry (const juce::AudioBuffer<float>& buffer) noexcept
{
    const int numChannels = juce::jmin (buffer.getNumChannels(), dryDelayLine.getNumChannels());

    forEachDrySegment (buffer.getNumSamples(), [&] (int start, int position, int count)
    {
        for (int ch = 0; ch < numChannels; ++ch)
            juce::FloatVectorOperations::copy (dryDelayLine.getWritePointer (ch, position), buffer.getReadPointer (ch, start), count);
    });
}

// Fills delayedDryBuffer with the input of one latency ago and stores the
// block's input in the ring in its place.
void VesperhazeAudioProcessor::exchangeDry (const juce::AudioBuffer<float>& buffer)
{
    const int numSamples = buffer.getNumSamples();

    if (delayedDryBuffer.getNumSamples() < numSamples)
        delayedDryBuffer.setSize (2, numSamples, false, false, true); // a block larger than announced

    const int numChannels = juce::jmin (buffer.getNumChannels(), dryDelayLine.getNumChannels());

    forEachDrySegment (numSamples, [&] (int start, int position, int count)
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto* ring = dryDelayLine.getWritePointer (ch, position);
            juce::FloatVectorOperations::copy (delayedDryBuffer.getWritePointer (ch, start), ring, count);
            juce::FloatVectorOperations::copy (ring, buffer.getReadPointer (ch, start), count);
        }
    });
}

// A bypassed block with latency plays the input of one latency ago, so the
// track keeps its place in the mix; it swaps places with the ring in place.
void VesperhazeAudioProcessor::delayBypassed (juce::AudioBuffer<float>& buffer) noexcept
{
    const int numChannels = juce::jmin (buffer.getNumChannels(), dryDelayLine.getNumChannels());

    forEachDrySegment (buffer.getNumSamples(), [&] (int start, int position, int count)
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto* audio = buffer.getWritePointer (ch, start);
            std::swap_ranges (audio, audio + count, dryDelayLine.getWritePointer (ch, position));
        }
    });
}

// Runs the ring's contents, oldest first, through the suppressor with this
// block's settings and drops the result: the ring was fed while bypassed, so
// these are the true last input samples. The ring itself stays as it is.
void VesperhazeAudioProcessor::catchUpAfterBypass() noexcept
{
    const int length = dryDelayLength();

    if (length == 0 || catchUpBuffer.getNumSamples() < length)
        return;

    // One whole latency from the write position, the oldest sample, on: the
    // walk comes back round to where it started, so the position stays.
    forEachDrySegment (length, [this] (int start, int position, int count)
    {
        for (int ch = 0; ch < catchUpBuffer.getNumChannels(); ++ch)
            juce::FloatVectorOperations::copy (catchUpBuffer.getWritePointer (ch, start),
                                               dryDelayLine.getReadPointer (ch, position), count);
    });

    // A view of exactly one latency; it refers to the scratch, so nothing is allocated.
    juce::AudioBuffer<float> ringContents (catchUpBuffer.getArrayOfWritePointers(), catchUpBuffer.getNumChannels(), length);
    suppressor.processChannels (ringContents);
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
