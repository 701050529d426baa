#pragma once

#include "engine/tone/ResonanceSuppressor.h"
#include "engine/widener/StereoWidener.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// The plug-in's processor: owns the parameters and, by value, the signal
// engines. Reported latency is the suppressor's transform size while tone
// protection is engaged, else 0; the tail is 0.05 s.
class VesperhazeAudioProcessor : public juce::AudioProcessor
{
public:
    VesperhazeAudioProcessor();
    ~VesperhazeAudioProcessor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorParameter* getBypassParameter() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    juce::AudioProcessorValueTreeState parameters;
    StereoWidener widener;
    ResonanceSuppressor suppressor;
    std::atomic<bool> suppressorActive { false };

private:
    // Tone protection: engagement, dry delay for the delta monitor, transforms.
    void prepareToneProtection (double sampleRate, int maximumExpectedSamplesPerBlock);
    void processToneProtection (juce::AudioBuffer<float>& buffer);

    // The dry ring delays the input by the reported latency. It is fed in every
    // engaged or bypassed block, so it always holds the true input of that many
    // samples ago.
    int dryDelayLength() const noexcept;
    void clearDryDelay() noexcept;
    void writeDry (const juce::AudioBuffer<float>& buffer) noexcept;
    void exchangeDry (const juce::AudioBuffer<float>& buffer);
    void delayBypassed (juce::AudioBuffer<float>& buffer) noexcept;

    // The transform holds still while bypassed. When bypass goes off, it first
    // takes the last latency's worth of input from the ring, so it plays the
    // present rather than what it held from before the bypass.
    void catchUpAfterBypass() noexcept;

    template <typename SegmentFunction>
    void forEachDrySegment (int numSamples, SegmentFunction&& segment) noexcept;

    juce::AudioBuffer<float> dryDelayLine;
    juce::AudioBuffer<float> delayedDryBuffer;
    juce::AudioBuffer<float> catchUpBuffer;   // the ring's contents, oldest first
    int dryDelayWritePosition = 0;
    bool bypassedSinceLastBlock = false;      // set by a bypassed block, cleared by the next one that is not

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VesperhazeAudioProcessor)
};
