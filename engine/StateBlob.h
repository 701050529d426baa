#pragma once

namespace juce
{
    class AudioProcessorValueTreeState;
    class ValueTree;
}

// Screens a saved state blob before JUCE's XML parser sees its text. The
// parser trusts its input: it recurses once per nesting level, expands
// entities from a document type declaration without limit, steps past the end
// of the text on a cut-off multi-byte character or character reference, and
// loops forever on a processing instruction followed by text inside an
// element. Text that could lead it there counts as text that does not parse.
namespace StateBlob
{
    // Nesting can never be deeper than the number of '<' in the text, so this
    // bounds the parser's recursion (a saved state holds 43 elements).
    inline constexpr int maxTags = 1024;

    // True when the blob passes the header tests of the state format (more than
    // 8 bytes, the magic, a positive length) and its text, the bytes that the
    // length field and the blob's size allow, up to the first zero byte, is:
    // valid UTF-8; free of "<!DOCTYPE"; no "<?" but at its start (the XML
    // declaration); every '&' starts a complete reference (&name; &#digits;
    // &#xhex; naming a Unicode scalar value); at most maxTags '<' characters.
    // False means the blob is to be ignored.
    bool hasSafeText (const void* data, int sizeInBytes) noexcept;

    // Removes the "value" of each child of a restored tree that names a
    // parameter by its "id" but whose value reads as NaN (JUCE reads "nan" as
    // such and would hand it to the parameter unclamped). The parameter then
    // takes its default, as for a child without a value.
    void removeNaNValues (juce::ValueTree& state, const juce::AudioProcessorValueTreeState& parameters);
}
