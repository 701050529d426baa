#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

// Loads the built Vesperhaze.vst3 through JUCE's VST3 hosting, the way a DAW
// does, on the message thread of the test process.
class HostFixture : public ::testing::Test
{
public:
    static juce::File bundle()
    {
        // The module binary lives at Vesperhaze.vst3/Contents/<arch>/Vesperhaze.so.
        return juce::File (VESPERHAZE_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory();
    }

    static juce::PluginDescription describe()
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, bundle().getFullPathName());
        return types.isEmpty() ? juce::PluginDescription() : *types[0];
    }

    static std::unique_ptr<juce::AudioPluginInstance> load (double sampleRate = 48000.0, int blockSize = 512)
    {
        juce::AudioPluginFormatManager manager;
        manager.addFormat (new juce::VST3PluginFormat());
        juce::String error;
        auto instance = manager.createPluginInstance (describe(), sampleRate, blockSize, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    static juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
    {
        for (auto* p : plugin.getParameters())
            if (p->getName (100) == name)
                return p;
        return nullptr;
    }

    // Lets the wrapper's messages (latency changes, parameter syncs) arrive.
    static void pumpMessages (int ms = 50)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
    }
};
