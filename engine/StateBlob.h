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
    // The parser recurses once per level of element nesting. A saved state
    // nests 2 deep; this bound keeps the recursion within a few tens of
    // kilobytes of stack on any host thread.
    inline constexpr int maxDepth = 256;

    // Text in any other form than the plain one JUCE writes is measured by its
    // number of '<', which nesting can never exceed. The margin below maxDepth
    // leaves room for what a restore adds before the next save (the declaration
    // and a PARAM element for each parameter the text lacks), so a state that
    // was restored is restored again from its saved blob.
    inline constexpr int maxTagsOtherwise = maxDepth - 64;

    // True when the blob passes the header tests of the state format (more than
    // 8 bytes, the magic, a positive length) and its text, the bytes that the
    // length field and the blob's size allow, up to the first zero byte, is:
    // valid UTF-8; free of "<!DOCTYPE"; no "<?" but at its start (the XML
    // declaration); every '&' starts a complete reference (&name; &#digits;
    // &#xhex; naming a Unicode scalar value); and nested at most maxDepth deep
    // if it is in the plain form JUCE writes (ASCII names, double-quoted
    // attributes, no comments or CDATA), else holds at most maxTagsOtherwise
    // '<'. False means the blob is to be ignored.
    bool hasSafeText (const void* data, int sizeInBytes) noexcept;

    // Removes the "value" of each child of a restored tree that names a
    // parameter by its "id" but whose value JUCE cannot read as a number: text
    // with an exponent of more than six significant digits (JUCE's reader then
    // overflows an int) or text it reads as NaN (such as "nan", which it would
    // hand to the parameter unclamped). The parameter then takes its default,
    // as for a child without a value.
    void removeUnreadableValues (juce::ValueTree& state, const juce::AudioProcessorValueTreeState& parameters);
}
