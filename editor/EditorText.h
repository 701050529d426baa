#pragma once

#include <juce_core/juce_core.h>

// Text helpers of the editor's captions and fader readouts.

// The text with one blank between each two consecutive characters (code
// points, not bytes) and none at either end: "MODE" becomes "M O D E".
juce::String letterSpaced (const juce::String& text);

// A suppressor amount (0..1) as shown above its fader: "OFF" up to 0.0005,
// otherwise the whole percentage, rounded to nearest with ties to even.
juce::String formatAmountText (double value);
