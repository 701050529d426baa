#pragma once

#include <juce_graphics/juce_graphics.h>

// The named colours shared by the editor, the emblem and the look-and-feel.
namespace Palette
{
    inline const juce::Colour background        { 0xff050609 };
    inline const juce::Colour panel             { 0xff0b0d12 };
    inline const juce::Colour textPrimary       { 0xffe8ebf1 };
    inline const juce::Colour textMuted         { 0xff78808d };
    inline const juce::Colour accentCyan        { 0xff42d6ff };
    inline const juce::Colour accentCyanLight   { 0xff78e5ff };
    inline const juce::Colour accentViolet      { 0xff8a43ff };
    inline const juce::Colour accentVioletLight { 0xffb277ff };
}
