#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

static juce::File bundle() { return juce::File (VESPERHAZE_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory(); }
TEST (Host, Loads)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle().getFullPathName());
    ASSERT_EQ (types.size(), 1);
}
