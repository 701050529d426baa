/*
 * Table-driven checks of two editor text helpers: letterSpaced must put one blank between
 * neighbouring characters, counting a multi-byte UTF-8 character as one, and formatAmountText must
 * show a fraction as OFF or a whole percent.
 */
#include "editor/EditorText.h"

#include <gtest/gtest.h>

TEST (EditorText, LetterSpacedPutsOneBlankBetweenCharacters)
{
    struct Case { juce::String input; juce::String expected; };

    // A blank in the input is a character of its own, so a one-space word gap becomes three
    // spaces.
    const Case cases[] = {
        { "", "" },
        { "W", "W" },
        { "MODE", "M O D E" },
        { "TONE PROTECTION", "T O N E   P R O T E C T I O N" },
        { " A", "  A" },
        // Multi-byte characters count as one character each.
        { juce::String (juce::CharPointer_UTF8 ("\xc3\x89T\xc3\x89")), juce::String (juce::CharPointer_UTF8 ("\xc3\x89 T \xc3\x89")) },
        { juce::String (juce::CharPointer_UTF8 ("\xf0\x9f\x8e\xb5\xe2\x82\xac")), juce::String (juce::CharPointer_UTF8 ("\xf0\x9f\x8e\xb5 \xe2\x82\xac")) },
    };

    for (const auto& c : cases)
        EXPECT_EQ (letterSpaced (c.input), c.expected) << "input \"" << c.input << "\"";
}

TEST (EditorText, LetterSpacedKeepsTheCharacterCount)
{
    const juce::String text (juce::CharPointer_UTF8 ("FERLWICK \xc3\x86"));
    const auto spaced = letterSpaced (text);

    // n characters have n - 1 gaps, one blank each, so the result has 2n - 1; length counts
    // characters, so a multi-byte letter adds one.
    EXPECT_EQ (spaced.length(), 2 * text.length() - 1);
}

TEST (EditorText, FormatAmountTextShowsOffOrWholePercent)
{
    struct Case { double value; const char* expected; };

    // Values up to 0.0005, and negatives, read OFF; 0.0006 is past that limit but still rounds to
    // 0%.
    const Case cases[] = {
        { 0.0, "OFF" },
        { 0.0005, "OFF" },
        { -0.25, "OFF" },
        { 0.0006, "0%" },
        { 0.001, "0%" },
        { 0.005, "0%" },      // 0.5 rounds to the even neighbour
        { 0.006, "1%" },
        { 0.125, "12%" },     // 12.5 rounds to the even neighbour
        { 0.375, "38%" },     // 37.5 rounds to the even neighbour
        { 0.5, "50%" },
        { 0.999, "100%" },
        { 1.0, "100%" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (formatAmountText (c.value), juce::String (c.expected)) << "value " << c.value;
}
