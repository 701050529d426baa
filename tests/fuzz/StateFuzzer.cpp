// libFuzzer target for the state loader. Each input is handed as a blob to
// setStateInformation of a fresh processor whose parameters sit away from
// their defaults. Besides what the sanitizers catch, it checks:
// - a blob the state format says to ignore changes no parameter and leaves
//   the state tree as it was;
// - text that the screening lets through parses to a tree no deeper than it
//   allows;
// - after any restore every parameter holds a finite value inside its range,
//   and the state saved from it restores the same values in another processor
//   (unless an element repeats an attribute name, see below).

#include "engine/StateBlob.h"
#include "engine/VesperhazeAudioProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
    void fail (const char* what, const juce::String& detail = {})
    {
        std::fprintf (stderr, "state fuzzer: %s %s\n", what, detail.toRawUTF8());
        std::abort();
    }

    juce::RangedAudioParameter& ranged (juce::AudioProcessorParameter* parameter)
    {
        return *static_cast<juce::RangedAudioParameter*> (parameter);
    }

    std::vector<float> rawValues (VesperhazeAudioProcessor& processor)
    {
        std::vector<float> values;
        for (auto* parameter : processor.getParameters())
            values.push_back (processor.parameters.getRawParameterValue (ranged (parameter).getParameterID())->load());
        return values;
    }

    bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
    {
        return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
    }

    int nestingDepth (const juce::XmlElement& root)
    {
        std::vector<std::pair<const juce::XmlElement*, int>> pending { { &root, 1 } };
        int deepest = 0;

        while (! pending.empty())
        {
            const auto [element, depth] = pending.back();
            pending.pop_back();
            deepest = std::max (deepest, depth);

            for (auto* child : element->getChildIterator())
                pending.emplace_back (child, depth + 1);
        }

        return deepest;
    }

    // What the state format says: ignore a blob of 8 bytes or fewer, without
    // the magic, with a length field of 0 or less, whose text does not parse
    // (text the screening refuses counts as such), or whose root element is
    // not PARAMETERS in any letter case.
    bool mustBeIgnored (const std::uint8_t* data, std::size_t size)
    {
        if (size <= 8)
            return true;

        if (! (data[0] == 'V' && data[1] == 'C' && data[2] == '2' && data[3] == '!'))
            return true;

        const auto length = (std::int32_t) ((std::uint32_t) data[4] | ((std::uint32_t) data[5] << 8)
                                            | ((std::uint32_t) data[6] << 16) | ((std::uint32_t) data[7] << 24));
        if (length <= 0)
            return true;

        if (! StateBlob::hasSafeText (data, (int) size))
            return true;

        const auto textBytes = std::min ((std::size_t) length, size - 8);
        const auto xml = juce::parseXML (juce::String::fromUTF8 (reinterpret_cast<const char*> (data + 8), (int) textBytes));

        // The screening promised a bounded nesting for text it let through.
        if (xml != nullptr && nestingDepth (*xml) > StateBlob::maxDepth)
            fail ("the screening let through text nested deeper than it allows");

        return xml == nullptr || xml->getTagName().toUpperCase() != "PARAMETERS";
    }

    bool hasRepeatedPropertyNames (const juce::ValueTree& state)
    {
        auto repeats = [] (const juce::ValueTree& tree)
        {
            for (int i = 0; i < tree.getNumProperties(); ++i)
                for (int j = i + 1; j < tree.getNumProperties(); ++j)
                    if (tree.getPropertyName (i) == tree.getPropertyName (j))
                        return true;
            return false;
        };

        if (repeats (state))
            return true;

        for (const auto& child : state)
            if (repeats (child))
                return true;

        return false;
    }

    void checkValuesAreInRange (VesperhazeAudioProcessor& processor)
    {
        for (auto* parameter : processor.getParameters())
        {
            const auto& p = ranged (parameter);
            const auto range = p.getNormalisableRange();
            const auto value = processor.parameters.getRawParameterValue (p.getParameterID())->load();

            if (! std::isfinite (value) || value < range.start || value > range.end)
                fail ("a restored parameter is not finite or outside its range:", p.getParameterID() + " " + juce::String (value));
        }
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Never shut down: JUCE's own static objects go before a static initialiser would.
    juce::initialiseJuce_GUI();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > (std::size_t) std::numeric_limits<int>::max())
        return 0;

    VesperhazeAudioProcessor processor;

    const auto& parameters = processor.getParameters();
    for (int i = 0; i < parameters.size(); ++i)
        parameters[i]->setValueNotifyingHost (std::fmod (0.31f + 0.17f * (float) i, 1.0f));

    const auto valuesBefore = rawValues (processor);
    const auto treeBefore = processor.parameters.copyState();
    const bool ignored = mustBeIgnored (data, size);

    processor.setStateInformation (data, (int) size);

    if (ignored)
    {
        if (! sameBits (rawValues (processor), valuesBefore))
            fail ("a blob that must be ignored changed a parameter");

        if (! processor.parameters.copyState().isEquivalentTo (treeBefore))
            fail ("a blob that must be ignored changed the state tree");

        return 0;
    }

    checkValuesAreInRange (processor);

    // JUCE keeps both of two equal attribute names in a tree (malformed XML):
    // the first drives the parameter, the last is saved. Nothing to compare then.
    if (hasRepeatedPropertyNames (processor.parameters.state))
        return 0;

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    VesperhazeAudioProcessor restored;
    restored.setStateInformation (saved.getData(), (int) saved.getSize());

    // Values pass through the normalised range on the way in: equal to float rounding.
    const auto expected = rawValues (processor);
    const auto actual = rawValues (restored);
    for (size_t i = 0; i < expected.size(); ++i)
    {
        const auto range = ranged (parameters[(int) i]).getNormalisableRange();
        if (std::abs (actual[i] - expected[i]) > 1.0e-5f * (range.end - range.start))
            fail ("the state saved after a restore does not restore the same values:",
                  ranged (parameters[(int) i]).getParameterID() + " " + juce::String (expected[i]) + " " + juce::String (actual[i]));
    }

    return 0;
}
