/*
 * Tests StateBlob::hasSafeText, which screens saved-state blobs, and how setStateInformation
 * treats blobs. Hostile blobs must leave parameters and state unchanged and return within two
 * seconds. Unreadable values fall back to defaults, and a state saved after an accepted restore
 * must pass screening again. The helpers build blobs in the saved layout: four marker bytes, a
 * 32-bit length with the low byte first, the text, and a zero byte.
 */
#include "engine/ParameterIDs.h"
#include "engine/StateBlob.h"
#include "engine/VesperhazeAudioProcessor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace
{
    // A blob in the saved format around raw text bytes.
    std::vector<unsigned char> blob (const std::string& text, int length)
    {
        // The blob starts with the same four marker bytes that the saved format begins with.
        std::vector<unsigned char> bytes { 'V', 'C', '2', '!' };
        // The length is written low byte first. For example, 300 gives 0x2c, 0x01, 0, 0, and -1
        // gives four 0xff bytes.
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back ((unsigned char) (((unsigned) length >> shift) & 0xff));
        bytes.insert (bytes.end(), text.begin(), text.end());
        // The terminating zero follows the text and is not counted in the length field.
        bytes.push_back (0);
        return bytes;
    }

    // Uses the text's own length, the usual well-formed case.
    std::vector<unsigned char> blob (const std::string& text) { return blob (text, (int) text.size()); }

    std::string repeated (const std::string& s, int times)
    {
        std::string result;
        for (int i = 0; i < times; ++i)
            result += s;
        return result;
    }

    // Screens the whole vector, marker and length field included.
    bool safe (const std::vector<unsigned char>& b) { return StateBlob::hasSafeText (b.data(), (int) b.size()); }

    float raw (VesperhazeAudioProcessor& p, const char* id) { return p.parameters.getRawParameterValue (id)->load(); }

    void setRaw (VesperhazeAudioProcessor& p, const char* id, float value)
    {
        auto* parameter = p.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    // Collects the values in getParameters() order, so two calls can be compared as wholes.
    std::vector<float> allRawValues (VesperhazeAudioProcessor& p)
    {
        std::vector<float> values;
        for (auto* parameter : p.getParameters())
            values.push_back (raw (p, static_cast<juce::RangedAudioParameter*> (parameter)->getParameterID().toRawUTF8()));
        return values;
    }

    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";
    const std::string widthHalf = "<PARAMETERS><PARAM id=\"width\" value=\"0.5\"/></PARAMETERS>";
}

TEST (StateBlob, ScreensTheText)
{
    struct Case { const char* what; std::vector<unsigned char> bytes; bool safe; };

    // The bytes of a fresh processor's real getStateInformation output serve as the reference for
    // the real format.
    const auto saved = [] { juce::MemoryBlock b; VesperhazeAudioProcessor().getStateInformation (b);
                            return std::vector<unsigned char> ((const unsigned char*) b.getData(), (const unsigned char*) b.getData() + b.getSize()); }();
    // The total depth equals the argument: nested(3) gives
    // <PARAMETERS><a><a></a></a></PARAMETERS>.
    const auto nested = [] (int depth) { return "<PARAMETERS>" + repeated ("<a>", depth - 1) + repeated ("</a>", depth - 1) + "</PARAMETERS>"; };
    // Counting the comment's own '<' and the two of PARAMETERS, the text holds exactly n '<'
    // characters.
    const auto commentedTags = [] (int n) { return "<PARAMETERS><!-- hand-edited -->" + repeated ("<a/>", n - 3) + "</PARAMETERS>"; };

    const Case cases[] = {
        { "a saved state", saved, true },
        { "declaration after blanks", blob ("\n  " + head + widthHalf), true },
        { "references", blob ("<PARAMETERS a=\"&amp;&LT;&#60;&#x3c;&#1114111;&name-1.x:y;\"/>"), true },
        { "comment and CDATA", blob ("<PARAMETERS><!-- c --><![CDATA[x]]></PARAMETERS>"), true },
        { "multi-byte characters", blob ("<PARAMETERS a=\"\xc3\xa9\xe2\x82\xac\xf0\x9d\x84\x9e\"/>"), true },
        { "length beyond the blob", blob (widthHalf, 1 << 30), true },
        { "text cut by the length field", blob (widthHalf + "\xff", (int) widthHalf.size()), true },
        { "text ends at a zero byte", blob (widthHalf + std::string (1, '\0') + "\xff&"), true },
        { "plain form nested as deep as allowed", blob (nested (StateBlob::maxDepth)), true },
        { "plain form with 5000 elements side by side", blob ("<PARAMETERS>" + repeated ("<a x = \"<b><b>\"/>", 5000) + "</PARAMETERS>"), true },
        { "other form with as many '<' as allowed", blob (commentedTags (StateBlob::maxTagsOtherwise)), true },
        { "8 bytes", std::vector<unsigned char> (saved.begin(), saved.begin() + 8), false },
        { "wrong magic", [&] { auto b = saved; b[3] = '?'; return b; }(), false },
        { "zero length", blob (widthHalf, 0), false },
        { "negative length", blob (widthHalf, -1), false },
        { "plain form nested one level too deep", blob (nested (StateBlob::maxDepth + 1)), false },
        { "other form with one '<' too many", blob (commentedTags (StateBlob::maxTagsOtherwise + 1)), false },
        { "nesting after a single-quoted attribute", blob ("<PARAMETERS a='1'>" + repeated ("<a>", 300)), false },
        { "document type", blob ("<!DOCTYPE r [<!ENTITY e \"x&e;\">]><r>&e;</r>"), false },
        { "processing instruction inside", blob ("<PARAMETERS><?x?>text</PARAMETERS>"), false },
        { "second declaration", blob (head + head + widthHalf), false },
        { "bare ampersand", blob ("<PARAMETERS a=\"&\"/>"), false },
        { "reference without ';'", blob ("<PARAMETERS a=\"&amp\"/>"), false },
        { "cut-off hex reference", blob ("<PARAMETERS>&#x"), false },
        { "empty numeric reference", blob ("<PARAMETERS>&#;</PARAMETERS>"), false },
        { "reference beyond Unicode", blob ("<PARAMETERS>&#x110000;</PARAMETERS>"), false },
        { "reference to a surrogate", blob ("<PARAMETERS>&#xD800;</PARAMETERS>"), false },
        { "thirteen decimal digits", blob ("<PARAMETERS>&#0000000000065;</PARAMETERS>"), false },
        { "markup in a reference", blob ("<PARAMETERS>&<a><a>;</PARAMETERS>"), false },
        { "cut-off UTF-8 at the end", blob ("<PARAMETERS>\xf0\x90"), false },
        { "cut-off UTF-8 before the zero", blob ("<PARAMETERS>\xc3" + std::string (1, '\0') + "\xa9"), false },
        { "stray continuation byte", blob ("<PARAMETERS>\x80</PARAMETERS>"), false },
        { "overlong form", blob ("<PARAMETERS>\xc0\xbc</PARAMETERS>"), false },
        { "encoded surrogate", blob ("<PARAMETERS>\xed\xa0\x80</PARAMETERS>"), false },
        { "lead byte beyond Unicode", blob ("<PARAMETERS>\xf5\x80\x80\x80</PARAMETERS>"), false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (safe (c.bytes), c.safe) << c.what;

    // A null pointer is rejected even when a nonzero size is given.
    EXPECT_FALSE (StateBlob::hasSafeText (nullptr, 100));
}

// Each of these blobs crashed the processor, read past the end of the text
// or never returned before the screening; now they are ignored like any text
// that does not parse.
TEST (StateBlob, HostileBlobsAreIgnored)
{
    struct Case { const char* what; std::vector<unsigned char> bytes; };
    const Case cases[] = {
        { "100000 nested elements", blob ("<PARAMETERS>" + repeated ("<a>", 100000) + repeated ("</a>", 100000) + "</PARAMETERS>") },
        { "self-referencing entity", blob ("<!DOCTYPE PARAMETERS [<!ENTITY e \"x&e;\">]><PARAMETERS>&e;</PARAMETERS>") },
        { "cut-off hex reference", blob ("<PARAMETERS>&#x") },
        { "cut-off UTF-8", blob ("<PARAMETERS>x\xf0\x90") },
        { "processing instruction then text", blob ("<PARAMETERS><PARAM id=\"width\" value=\"0.1\"/><?pi?>text</PARAMETERS>") },
        { "deepest nesting the screening lets through, never closed", blob (repeated ("<a>", StateBlob::maxDepth)) },
    };

    for (const auto& c : cases)
    {
        // A fresh processor per case. width is moved off its default so that a restore which reset
        // parameters would show.
        VesperhazeAudioProcessor p;
        setRaw (p, ParameterIDs::width, 0.77f);
        const auto before = allRawValues (p);
        const auto stateBefore = p.parameters.copyState().toXmlString();

        const auto start = std::chrono::steady_clock::now();
        p.setStateInformation (c.bytes.data(), (int) c.bytes.size());
        // A restore that ran away would fail this two-second bound instead of hanging the suite.
        EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (2)) << c.what;

        EXPECT_EQ (allRawValues (p), before) << c.what;
        // The whole state tree is compared as XML, so changes outside the parameter values also
        // fail.
        EXPECT_EQ (p.parameters.copyState().toXmlString(), stateBefore) << c.what;
    }
}

TEST (StateBlob, UnreadableValueGivesTheDefault)
{
    VesperhazeAudioProcessor p;
    setRaw (p, ParameterIDs::width, 0.9f);
    setRaw (p, ParameterIDs::outputTrim, -3.0f);
    setRaw (p, ParameterIDs::bypass, 1.0f);
    setRaw (p, ParameterIDs::depth, 0.8f);
    setRaw (p, ParameterIDs::motion, 0.8f);
    setRaw (p, ParameterIDs::monoSafety, 0.8f);

    // The unknown ID is included to check that children the processor has no parameter for are
    // kept.
    const auto b = blob (head + "<PARAMETERS><PARAM id=\"width\" value=\"nan\"/><PARAM id=\"bypass\" value=\"-NaN\"/>"
                                "<PARAM id=\"outputTrim\" value=\"1e39\"/><PARAM id=\"depth\" value=\"0.25\"/>"
                                "<PARAM id=\"motion\" value=\"1e3900000000\"/><PARAM id=\"monoSafety\" value=\"2.5e-0000001\"/>"
                                "<PARAM id=\"unknown\" value=\"nan\"/></PARAMETERS>");
    p.setStateInformation (b.data(), (int) b.size());

    EXPECT_FLOAT_EQ (raw (p, ParameterIDs::width), 0.5f);       // NaN: default
    EXPECT_FLOAT_EQ (raw (p, ParameterIDs::bypass), 0.0f);      // NaN: default
    EXPECT_FLOAT_EQ (raw (p, ParameterIDs::motion), 0.25f);     // exponent too long: default
    // 1e39 exceeds the largest float, about 3.4e38, so it reads as infinity and clamps to the
    // range end of 6 dB.
    EXPECT_FLOAT_EQ (raw (p, ParameterIDs::outputTrim), 6.0f);  // overflows to infinity, clamped to the range
    EXPECT_FLOAT_EQ (raw (p, ParameterIDs::depth), 0.25f);
    // 2.5e-0000001 is 2.5 × 10^-1 = 0.25, because the leading zeros do not lengthen the exponent.
    EXPECT_FLOAT_EQ (raw (p, ParameterIDs::monoSafety), 0.25f); // leading zeros of an exponent do not count
    // The unknown child keeps its original text, "nan", as saved.
    EXPECT_EQ (p.parameters.state.getChildWithProperty ("id", "unknown").getProperty ("value").toString(), "nan");
}

// What a restore accepted, it accepts again from the blob saved after it.
TEST (StateBlob, SavedStateOfAnAcceptedRestoreIsAcceptedAgain)
{
    // PARAMETERS plus maxDepth - 1 nested elements reaches exactly the deepest nesting the
    // screening allows.
    const auto deepest = "<PARAMETERS><PARAM id=\"width\" value=\"0.25\"/>" + repeated ("<a>", StateBlob::maxDepth - 1)
                       + repeated ("</a>", StateBlob::maxDepth - 1) + "</PARAMETERS>";
    // With the comment, PARAMETERS open and close, and the PARAM element, the text holds 4 '<'
    // plus maxTagsOtherwise - 4 more, exactly the limit.
    const auto widest = "<PARAMETERS><!-- hand-edited --><PARAM id=\"width\" value=\"0.25\"/>"
                      + repeated ("<b/>", StateBlob::maxTagsOtherwise - 4) + "</PARAMETERS>";

    for (const auto& text : { deepest, widest })
    {
        const auto b = blob (text);
        ASSERT_TRUE (safe (b));

        VesperhazeAudioProcessor p;
        p.setStateInformation (b.data(), (int) b.size());
        EXPECT_FLOAT_EQ (raw (p, ParameterIDs::width), 0.25f);

        juce::MemoryBlock again;
        p.getStateInformation (again);
        // Saving may re-serialise the text, so the saved blob must still pass the same screening.
        EXPECT_TRUE (StateBlob::hasSafeText (again.getData(), (int) again.getSize()));
    }
}
