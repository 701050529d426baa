#pragma once

#include "engine/Settings.h"

namespace juce { class AudioProcessorValueTreeState; }

// The three macro controls and the rule that lets detailed parameters override
// them. All arithmetic is single precision.
ResonanceMacro mapResonanceAmount (float amount) noexcept;
HarshnessMacro mapHarshnessAmount (float amount) noexcept;
WidenerSettings mapWidthToWidenerSettings (float width, int quality) noexcept;

// Builds the widener record for a block from the raw parameter values: the width
// macro, then each override switch that is on, then the mode.
WidenerSettings makeWidenerSettings (const juce::AudioProcessorValueTreeState& parameters) noexcept;

// Builds the suppressor record from the two amounts (as read by the caller,
// stored unclamped) and each override switch that is on.
SuppressorSettings makeSuppressorSettings (const juce::AudioProcessorValueTreeState& parameters,
                                           float resonanceAmount, float harshnessAmount) noexcept;

// Raw value of a parameter (denormalised; a choice's index; 0 or 1 for a switch).
float rawParameterValue (const juce::AudioProcessorValueTreeState& parameters, const char* id) noexcept;

// A switch is on, or a two-item choice is at its second item, above 0.5.
inline bool isParameterOn (const juce::AudioProcessorValueTreeState& parameters, const char* id) noexcept
{
    return rawParameterValue (parameters, id) > 0.5f;
}
