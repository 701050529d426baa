#include "engine/ParameterIDs.h"
#include "engine/VesperhazeAudioProcessor.h"

#include <gtest/gtest.h>

TEST (ParameterLayout, HasFortyTwoParameters)
{
    VesperhazeAudioProcessor p;
    EXPECT_EQ (p.getParameters().size(), 42);
}
