/*
 * Tests how the processor saves and restores its parameters. Small helpers set parameters in plain
 * units, read their raw values and capture getStateInformation blobs. blobWithText builds blobs in
 * the same layout by hand: a four-byte magic, a four-byte length, UTF-8 XML text and a trailing
 * zero byte. The tests check that layout, round trips in both directions, and that a change made
 * just before saving is in the blob. They also check that each malformed blob leaves values and
 * tree untouched, and that some loose but valid inputs are still accepted.
 */
#include "engine/ParameterIDs.h"
#include "engine/VesperhazeAudioProcessor.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
    void setRaw (VesperhazeAudioProcessor& p, const char* id, float raw)
    {
        // The id must name an existing parameter. The raw value is mapped through the parameter's
        // range to 0..1, so callers pass plain units such as 100 for lowMono.
        auto* param = p.parameters.getParameter (id);
        param->setValueNotifyingHost (param->convertTo0to1 (raw));
    }

    float raw (VesperhazeAudioProcessor& p, const char* id)
    {
        return p.parameters.getRawParameterValue (id)->load();
    }

    juce::MemoryBlock saved (VesperhazeAudioProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    // A blob in the saved format around arbitrary XML text.
    juce::MemoryBlock blobWithText (const juce::String& text, std::optional<int> lengthOverride = {})
    {
        juce::MemoryBlock block;
        juce::MemoryOutputStream out (block, false);
        out.writeInt (0x21324356);
        // writeInt writes little-endian, so the magic lands as the four bytes BlobFormat checks. A
        // lengthOverride lets a test write a length that disagrees with the text.
        out.writeInt (lengthOverride.value_or ((int) text.getNumBytesAsUTF8()));
        out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
        // The zero terminator follows the text, so a well-formed blob has 8 + text bytes + 1
        // bytes; for 100 bytes of text that is 109.
        out.writeByte (0);
        out.flush();
        return block;
    }

    std::vector<float> allRawValues (VesperhazeAudioProcessor& p)
    {
        std::vector<float> values;
        for (auto* param : p.getParameters())
            values.push_back (raw (p, dynamic_cast<juce::RangedAudioParameter*> (param)->getParameterID().toRawUTF8()));
        return values;
    }

    // Values pass through the normalised range on restore: equal within float rounding.
    void expectSameValues (VesperhazeAudioProcessor& p, const std::vector<float>& expected)
    {
        const auto actual = allRawValues (p);
        ASSERT_EQ (actual.size(), expected.size());
        for (size_t i = 0; i < actual.size(); ++i)
            EXPECT_FLOAT_EQ (actual[i], expected[i]) << p.getParameters()[(int) i]->getName (100);
    }

    // Moves every parameter away from its default.
    void changeEverything (VesperhazeAudioProcessor& p)
    {
        for (auto* param : p.getParameters())
            param->setValueNotifyingHost (param->getDefaultValue() < 0.5f ? 0.9f : 0.1f);
    }
}

TEST (State, BlobFormat)
{
    VesperhazeAudioProcessor p;
    const auto block = saved (p);
    const auto* bytes = static_cast<const unsigned char*> (block.getData());

    // The blob needs more than 9 bytes: 8 header bytes, the zero terminator, and at least one byte
    // of text.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (bytes[0], 0x56);
    EXPECT_EQ (bytes[1], 0x43);
    EXPECT_EQ (bytes[2], 0x32);
    EXPECT_EQ (bytes[3], 0x21);
    // The length field counts only the text, so it is the size minus the 8 header bytes and the
    // terminator.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    // The text is read from offset 8 up to the zero terminator.
    const juce::String text (juce::CharPointer_UTF8 (reinterpret_cast<const char*> (bytes + 8)));
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS"));
    EXPECT_FALSE (text.containsChar ('\n'));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getNumChildElements(), ParameterIDs::numParameters);
    for (auto* child : xml->getChildIterator())
        EXPECT_TRUE (child->hasTagName ("PARAM"));
}

TEST (State, RoundTripRestoresEveryValue)
{
    VesperhazeAudioProcessor source;
    changeEverything (source);
    // The expected values are taken before saving, so the test compares against what the source
    // held.
    const auto expected = allRawValues (source);
    const auto block = saved (source);

    VesperhazeAudioProcessor target;
    target.setStateInformation (block.getData(), (int) block.getSize());
    expectSameValues (target, expected);

    // And back: save, change everything, restore.
    VesperhazeAudioProcessor fresh;
    // The defaults blob is saved before changeEverything. Restoring it must bring back the values
    // of a processor that was never touched.
    const auto defaults = saved (fresh);
    changeEverything (fresh);
    fresh.setStateInformation (defaults.getData(), (int) defaults.getSize());
    VesperhazeAudioProcessor reference;
    expectSameValues (fresh, allRawValues (reference));
}

TEST (State, PendingHostChangeIsInTheBlob)
{
    VesperhazeAudioProcessor source;
    setRaw (source, ParameterIDs::width, 0.123f);
    // The blob is taken right after the host-style change, so it must hold the new value without
    // any asynchronous update having run.
    const auto block = saved (source); // no message loop ran in between

    VesperhazeAudioProcessor target;
    target.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_FLOAT_EQ (raw (target, ParameterIDs::width), 0.123f);
}

TEST (State, MalformedBlobsChangeNothing)
{
    VesperhazeAudioProcessor source;
    changeEverything (source);
    const auto good = saved (source);
    // These are the text bytes only, between the 8-byte header and the terminator, so cases can
    // rewrap them with a different header.
    const auto goodText = juce::String::fromUTF8 (static_cast<const char*> (good.getData()) + 8, (int) good.getSize() - 9);

    auto withByte = [&] (size_t index, char value) { auto b = good; static_cast<char*> (b.getData())[index] = value; return b; };
    auto truncated = [&] (size_t size) { return juce::MemoryBlock (good.getData(), size); };

    struct Case { const char* what; juce::MemoryBlock blob; };
    const Case cases[] = {
        { "empty", juce::MemoryBlock() },
        { "exactly 8 bytes", truncated (8) },
        { "wrong magic", withByte (0, 'X') },
        { "zero length", blobWithText (goodText, 0) },
        { "negative length", blobWithText (goodText, -5) },
        { "XML broken off", truncated (good.getSize() / 2) },
        { "not XML", blobWithText ("this is not xml") },
        { "other root", blobWithText (goodText.replace ("PARAMETERS", "SETTINGS")) },
        { "binary junk", blobWithText (juce::String::repeatedString ("\x01\x02", 50)) },
    };

    for (const auto& c : cases)
    {
        VesperhazeAudioProcessor target;
        // A non-default value is set first, so a restore that partly fell back to defaults would
        // show up as a difference.
        setRaw (target, ParameterIDs::width, 0.77f);
        const auto before = allRawValues (target);
        const auto stateBefore = target.parameters.copyState().toXmlString();
        target.setStateInformation (c.blob.getData(), (int) c.blob.getSize());
        EXPECT_EQ (allRawValues (target), before) << c.what;
        // Both the raw values and the whole state tree must be unchanged, so a rejected blob may
        // not touch either.
        EXPECT_EQ (target.parameters.copyState().toXmlString(), stateBefore) << c.what;
    }
}

TEST (State, AcceptedVariants)
{
    const juce::String head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";

    {   // Root tag compared ignoring case; a missing PARAM keeps its value.
        VesperhazeAudioProcessor p;
        setRaw (p, ParameterIDs::width, 0.9f);
        // The lowercase root must still be accepted. Width is absent from the blob, so its 0.9
        // must survive.
        const auto blob = blobWithText (head + "<parameters><PARAM id=\"depth\" value=\"0.25\"/></parameters>");
        p.setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_FLOAT_EQ (raw (p, ParameterIDs::depth), 0.25f);
        EXPECT_FLOAT_EQ (raw (p, ParameterIDs::width), 0.9f);
    }
    {   // A length field beyond the bytes present reads what is there.
        VesperhazeAudioProcessor p;
        // The length field claims 100000 bytes but far fewer follow; the text that is present is
        // still read.
        const auto blob = blobWithText (head + "<PARAMETERS><PARAM id=\"motion\" value=\"0.5\"/></PARAMETERS>", 100000);
        p.setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_FLOAT_EQ (raw (p, ParameterIDs::motion), 0.5f);
    }
    {   // Value clamped into the range; a missing value means the default.
        VesperhazeAudioProcessor p;
        setRaw (p, ParameterIDs::lowMono, 100.0f);
        // 30 is above the outputTrim range and must clamp to 6. lowMono, set to 100 first, has no
        // value attribute and must return to 300.
        const auto blob = blobWithText (head + "<PARAMETERS><PARAM id=\"outputTrim\" value=\"30\"/><PARAM id=\"lowMono\"/></PARAMETERS>");
        p.setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_FLOAT_EQ (raw (p, ParameterIDs::outputTrim), 6.0f);
        EXPECT_FLOAT_EQ (raw (p, ParameterIDs::lowMono), 300.0f);
    }
    {   // Unknown IDs are kept and written again.
        VesperhazeAudioProcessor p;
        const auto blob = blobWithText (head + "<PARAMETERS><PARAM id=\"futureThing\" value=\"3\"/></PARAMETERS>");
        p.setStateInformation (blob.getData(), (int) blob.getSize());
        const auto again = saved (p);
        // The blob is saved again and its text is checked for the unknown id.
        const juce::String text (static_cast<const char*> (again.getData()) + 8, again.getSize() - 9);
        EXPECT_TRUE (text.contains ("futureThing"));
    }
}
