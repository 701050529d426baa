/*
 * Checks that a freshly built VesperhazeAudioProcessor exposes its parameters exactly as a fixed
 * table describes them, in host order. It also checks their kinds, ranges, skewed normalised
 * defaults, the processor's fixed properties and the bus layouts it accepts. Each test builds its
 * own processor, so no parameter changes carry from one test to another. The table is matched to
 * getParameters() by index, so reordering either the table or the processor's layout fails the
 * first test.
 */
#include "engine/ParameterIDs.h"
#include "engine/VesperhazeAudioProcessor.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
    // One expected parameter, compared field by field against the processor's parameter at the
    // same index.
    struct Row
    {
        const char* id;
        const char* name;
        // Raw value in the parameter's own units (Hz, ms, dB or choice index), not the normalised
        // 0..1 value the host sees.
        float defaultValue;
        const char* label;
    };

    // The whole table in host order: ID, display name, raw default, unit label.
    const Row layoutTable[] = {
        { "bypass", "Bypass", 0.0f, "" },
        { "width", "Width", 0.5f, "" },
        { "widenerMode", "Widener Mode", 0.0f, "" },
        { "depth", "Depth", 0.5f, "" },
        { "lowMono", "Low Mono Frequency", 300.0f, "Hz" },
        { "bodyWidth", "Body Width", 0.5f, "" },
        { "presenceWidth", "Presence Width", 0.7f, "" },
        { "transientProtect", "Transient Protect", 0.6f, "" },
        { "motion", "Motion", 0.25f, "" },
        { "monoSafety", "Mono Safety", 0.7f, "" },
        { "outputTrim", "Output Trim", 0.0f, "dB" },
        { "quality", "Quality", 0.0f, "" },
        { "resonanceAmount", "Resonance Suppress", 0.0f, "" },
        { "resonanceSensitivity", "Resonance Sensitivity", 0.5f, "" },
        { "resonanceSharpness", "Resonance Sharpness", 0.5f, "" },
        { "resonanceAttack", "Resonance Attack", 50.0f, "ms" },
        { "resonanceRelease", "Resonance Release", 120.0f, "ms" },
        { "resonanceMaxReduction", "Resonance Max Reduction", 16.0f, "dB" },
        { "harshnessAmount", "Harshness", 0.0f, "" },
        { "harshnessSensitivity", "Harshness Sensitivity", 0.5f, "" },
        { "harshnessMaxReduction", "Harshness Max Reduction", 8.0f, "dB" },
        { "harshnessLowHz", "Harshness Low", 700.0f, "Hz" },
        { "harshnessHighHz", "Harshness High", 20000.0f, "Hz" },
        { "resonanceDeltaMonitor", "Resonance Delta Monitor", 0.0f, "" },
        { "resonanceBypass", "Resonance Bypass", 0.0f, "" },
        { "depthManual", "depth Manual Override", 0.0f, "" },
        { "lowMonoManual", "lowMono Manual Override", 0.0f, "" },
        { "bodyWidthManual", "bodyWidth Manual Override", 0.0f, "" },
        { "presenceWidthManual", "presenceWidth Manual Override", 0.0f, "" },
        { "transientProtectManual", "transientProtect Manual Override", 0.0f, "" },
        { "motionManual", "motion Manual Override", 0.0f, "" },
        { "monoSafetyManual", "monoSafety Manual Override", 0.0f, "" },
        { "outputTrimManual", "outputTrim Manual Override", 0.0f, "" },
        { "resonanceSensitivityManual", "resonanceSensitivity Manual Override", 0.0f, "" },
        { "resonanceSharpnessManual", "resonanceSharpness Manual Override", 0.0f, "" },
        { "resonanceAttackManual", "resonanceAttack Manual Override", 0.0f, "" },
        { "resonanceReleaseManual", "resonanceRelease Manual Override", 0.0f, "" },
        { "resonanceMaxReductionManual", "resonanceMaxReduction Manual Override", 0.0f, "" },
        { "harshnessSensitivityManual", "harshnessSensitivity Manual Override", 0.0f, "" },
        { "harshnessMaxReductionManual", "harshnessMaxReduction Manual Override", 0.0f, "" },
        { "harshnessLowHzManual", "harshnessLowHz Manual Override", 0.0f, "" },
        { "harshnessHighHzManual", "harshnessHighHz Manual Override", 0.0f, "" },
    };

    // Precondition: the parameter at index must be a RangedAudioParameter, because the result of
    // the dynamic_cast is dereferenced without a check.
    const juce::RangedAudioParameter& ranged (const VesperhazeAudioProcessor& p, int index)
    {
        return *dynamic_cast<const juce::RangedAudioParameter*> (p.getParameters()[index]);
    }
}

TEST (ParameterLayout, MatchesTheTableInOrder)
{
    VesperhazeAudioProcessor p;
    // Both counts are asserted first so that the loop below indexes layoutTable and
    // getParameters() only within bounds.
    ASSERT_EQ (p.getParameters().size(), ParameterIDs::numParameters);
    ASSERT_EQ (std::size (layoutTable), size_t (ParameterIDs::numParameters));

    // Every ID goes into the set; if two parameters shared an ID, the set would end up smaller
    // than numParameters.
    std::set<juce::String> ids;
    for (int i = 0; i < ParameterIDs::numParameters; ++i)
    {
        const auto& row = layoutTable[i];
        const auto& param = ranged (p, i);
        // Tags every failure inside this iteration with the row's ID, so a mismatch names the
        // parameter.
        SCOPED_TRACE (row.id);
        EXPECT_EQ (param.getParameterID(), row.id);
        // 100 is the maximum name length, longer than any name in the table, so the full name is
        // compared.
        EXPECT_EQ (param.getName (100), row.name);
        EXPECT_EQ (param.getLabel(), row.label);
        EXPECT_EQ (param.getVersionHint(), 0);
        EXPECT_TRUE (param.isAutomatable());
        EXPECT_FALSE (param.isMetaParameter());
        EXPECT_EQ (param.getCategory(), juce::AudioProcessorParameter::genericParameter);
        // The raw atomic value of a fresh processor is its default, so it must equal the table's
        // unnormalised default.
        EXPECT_FLOAT_EQ (p.parameters.getRawParameterValue (row.id)->load(), row.defaultValue);
        ids.insert (param.getParameterID());
    }
    EXPECT_EQ (ids.size(), size_t (ParameterIDs::numParameters));
}

TEST (ParameterLayout, KindsAndRanges)
{
    VesperhazeAudioProcessor p;

    // The fields mirror the NormalisableRange members checked below: start, end, interval and
    // skew.
    struct RangeCase { const char* id; float start, end, interval, skew; };
    const RangeCase floats[] = {
        { "width", 0, 1, 0.001f, 1 },          { "lowMono", 80, 600, 1, 0.35f },
        { "outputTrim", -18, 6, 0.1f, 1 },     { "resonanceAttack", 5, 200, 0.1f, 1 },
        { "resonanceRelease", 20, 500, 0.1f, 1 }, { "resonanceMaxReduction", 0, 24, 0.1f, 1 },
        { "harshnessMaxReduction", 0, 24, 0.1f, 1 }, { "harshnessLowHz", 200, 6000, 1, 0.35f },
        { "harshnessHighHz", 1000, 20000, 1, 0.35f },
    };
    for (const auto& c : floats)
    {
        SCOPED_TRACE (c.id);
        auto* f = dynamic_cast<juce::AudioParameterFloat*> (p.parameters.getParameter (c.id));
        ASSERT_NE (f, nullptr);
        EXPECT_EQ (f->range.start, c.start);
        EXPECT_EQ (f->range.end, c.end);
        EXPECT_EQ (f->range.interval, c.interval);
        EXPECT_EQ (f->range.skew, c.skew);
        // Without symmetric skew, the skew curve runs from the range start rather than around its
        // midpoint.
        EXPECT_FALSE (f->range.symmetricSkew);
    }

    // Each tuple holds a choice parameter's ID and its two choice strings, in order.
    for (auto [id, first, second] : { std::tuple { "widenerMode", "Legacy", "Adaptive Side V2" },
                                      std::tuple { "quality", "Live", "Studio" } })
    {
        auto* c = dynamic_cast<juce::AudioParameterChoice*> (p.parameters.getParameter (id));
        ASSERT_NE (c, nullptr);
        EXPECT_EQ (c->choices, (juce::StringArray { first, second }));
        EXPECT_EQ (c->getIndex(), 0);
        // A normalised 1.0 selects the last of the two choices, so the raw value becomes index 1.
        c->setValueNotifyingHost (1.0f);
        EXPECT_EQ (p.parameters.getRawParameterValue (id)->load(), 1.0f);
    }

    // The list includes two of the manual-override switches along with the three standalone
    // switches.
    for (auto* id : { "bypass", "resonanceDeltaMonitor", "resonanceBypass", "outputTrimManual", "harshnessHighHzManual" })
        EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (p.parameters.getParameter (id)), nullptr) << id;
}

// getDefaultValue is normalised: with skew s it is ((default - start) / (end - start))^s. For
// lowMono, (300 - 80) / 520 = 0.423, and 0.423^0.35 = 0.740. For harshnessLowHz, (700 - 200) /
// 5800 = 0.086, and 0.086^0.35 = 0.424. outputTrim has no skew, so (0 + 18) / 24 = 0.75.
// harshnessHighHz defaults to its range end, giving 1.0.
TEST (ParameterLayout, NormalisedDefaultsFollowTheSkew)
{
    VesperhazeAudioProcessor p;
    struct Case { const char* id; float normalised; };
    for (const auto& c : { Case { "lowMono", 0.740f }, Case { "harshnessLowHz", 0.424f },
                           Case { "harshnessHighHz", 1.0f }, Case { "outputTrim", 0.75f } })
        EXPECT_NEAR (p.parameters.getParameter (c.id)->getDefaultValue(), c.normalised, 0.001f) << c.id;
}

TEST (Processor, ReportsItsFixedProperties)
{
    VesperhazeAudioProcessor p;
    EXPECT_EQ (p.getName(), "Vesperhaze");
    // The processor reports a fixed 0.05 second tail.
    EXPECT_EQ (p.getTailLengthSeconds(), 0.05);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.supportsDoublePrecisionProcessing());
    // The host-facing bypass must be the same object as the "bypass" parameter in the state, not a
    // separate one.
    EXPECT_EQ (p.getBypassParameter(), p.parameters.getParameter ("bypass"));
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    // There is only one program, so selecting program 3 is ignored and the current program stays
    // 0.
    p.setCurrentProgram (3);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "");
    EXPECT_EQ (p.getProgramName (7), "");
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getLatencySamples(), 0);
}

// Only a mono or stereo input feeding a stereo output is accepted. discreteChannels(2) is rejected
// even though it has two channels, because it is not the stereo set.
TEST (Processor, BusLayoutRules)
{
    using Set = juce::AudioChannelSet;
    VesperhazeAudioProcessor p;

    struct Case { Set in, out; bool supported; };
    const Case cases[] = {
        { Set::mono(),   Set::stereo(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::stereo(), Set::mono(),   false },
        { Set::mono(),   Set::mono(),   false },
        { Set::disabled(), Set::stereo(), false },
        { Set::createLCR(), Set::stereo(), false },
        { Set::stereo(), Set::createLCR(), false },
        { Set::discreteChannels (2), Set::stereo(), false },
    };
    for (const auto& c : cases)
    {
        // Each layout has exactly one input bus and one output bus.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (p.isBusesLayoutSupported (layout), c.supported)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}
