#pragma once

#include "engine/VesperhazeAudioProcessor.h"

namespace bench
{
    // Sets a parameter of the processor by ID to a raw (denormalised) value.
    inline void setRaw (VesperhazeAudioProcessor& p, const char* paramId, float raw)
    {
        auto* param = p.parameters.getParameter (paramId);
        param->setValueNotifyingHost (param->convertTo0to1 (raw));
    }
}
