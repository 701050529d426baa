#include "engine/VesperhazeAudioProcessor.h"

#include "engine/MacroMappings.h"
#include "engine/ParameterIDs.h"

VesperhazeAudioProcessor::VesperhazeAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, juce::Identifier ("PARAMETERS"), createParameterLayout())
{
}

VesperhazeAudioProcessor::~VesperhazeAudioProcessor() = default;

const juce::String VesperhazeAudioProcessor::getName() const { return "Vesperhaze"; }

void VesperhazeAudioProcessor::prepareToPlay (double, int)
{
}

void VesperhazeAudioProcessor::releaseResources() {}

void VesperhazeAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const bool monoInput = getTotalNumInputChannels() == 1 && buffer.getNumChannels() > 1;

    if (isParameterOn (parameters, ParameterIDs::bypass))
    {
        // A mono input's second channel holds whatever the host left there:
        // mirror the input so a bypassed mono-to-stereo instance plays it on both sides.
        if (monoInput)
            buffer.copyFrom (1, 0, buffer, 0, 0, buffer.getNumSamples());
        return;
    }

    if (monoInput)
        buffer.copyFrom (1, 0, buffer, 0, 0, buffer.getNumSamples());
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
    return new juce::GenericAudioProcessorEditor (*this);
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
    const auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || ! xml->hasTagName (parameters.state.getType()))
        return;

    auto tree = juce::ValueTree::fromXml (*xml);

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
