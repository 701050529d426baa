#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

// Every test binary runs with JUCE initialised, as inside a host or the
// standalone application.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
