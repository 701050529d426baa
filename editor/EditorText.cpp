/*
 * Builds strings for captions and readouts: letterSpaced walks the text code point by code point
 * and puts a blank only between neighbours, and formatAmountText turns a 0..1 amount into "OFF" or
 * a whole percentage.
 */
#include "editor/EditorText.h"

juce::String letterSpaced (const juce::String& text)
{
    juce::String result;
    result.preallocateBytes (text.getNumBytesAsUTF8() * 2);

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        result += p.getAndAdvance();

        if (! p.isEmpty())
            result += juce::juce_wchar (' ');
    }

    return result;
}

juce::String formatAmountText (double value)
{
    // Values just above the threshold can still read 0%: 0.004 times 100 is 0.4, which rounds to
    // 0.
    if (value <= 0.0005)
        return "OFF";

    return juce::String (juce::roundToInt (value * 100.0)) + "%";
}
