/*
 * Checks the DSP helper curves, the macro-to-settings tables, and the rule that each derived
 * setting follows its macro until its own manual switch is on. Table tests call the pure mapping
 * functions with both in-range and out-of-range inputs. Override tests build a real
 * VesperhazeAudioProcessor, write parameters through setRaw, and read the result back through
 * makeWidenerSettings or makeSuppressorSettings. Within each override test the manual switches are
 * never turned off again, so later steps see every earlier override still active.
 */
#include "engine/DspMath.h"
#include "engine/MacroMappings.h"
#include "engine/ParameterIDs.h"
#include "engine/VesperhazeAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
    // Takes the value in the parameter's own units and converts it to the 0..1 range before
    // setting it, because setValueNotifyingHost expects a normalised value. The id must name an
    // existing parameter.
    void setRaw (VesperhazeAudioProcessor& p, const char* id, float raw)
    {
        auto* param = p.parameters.getParameter (id);
        param->setValueNotifyingHost (param->convertTo0to1 (raw));
    }
}

TEST (DspMath, SmoothStep)
{
    EXPECT_EQ (smoothStep (0.0f, 1.0f, -0.5f), 0.0f);
    EXPECT_EQ (smoothStep (0.0f, 1.0f, 1.5f), 1.0f);
    EXPECT_EQ (smoothStep (0.0f, 1.0f, 0.5f), 0.5f);
    // 0.7 lies halfway between the edges 0.4 and 1.0, so the normalised position is 0.5 and the
    // result matches the unit-range midpoint.
    EXPECT_FLOAT_EQ (smoothStep (0.4f, 1.0f, 0.7f), 0.5f);
}

TEST (DspMath, OnePoleCoefficient)
{
    // 45 ms at 48 kHz: exp(-1 / 2160).
    EXPECT_FLOAT_EQ (onePoleCoefficient (48000.0, 45.0f), std::exp (-1.0f / 2160.0f));
    // 1.5 ms at 44.1 kHz spans 44100 × 0.0015 = 66.15 samples.
    EXPECT_FLOAT_EQ (onePoleCoefficient (44100.0, 1.5f), std::exp (-1.0f / 66.15f));
}

TEST (MacroMappings, ResonanceTable)
{
    struct Case { float x; ResonanceMacro expected; };
    // Each 0.5 row is the mean of the 0 and 1 rows, for example (70 + 30) / 2 = 50 ms attack. The
    // -1 and 3 rows reproduce the endpoints, so the amount is clamped to 0..1.
    const Case cases[] = {
        { 0.0f, { 0.35f, 0.35f, 70.0f, 160.0f, 6.0f } },
        { 0.5f, { 0.6f, 0.55f, 50.0f, 120.0f, 15.0f } },
        { 1.0f, { 0.85f, 0.75f, 30.0f, 80.0f, 24.0f } },
        { -1.0f, { 0.35f, 0.35f, 70.0f, 160.0f, 6.0f } },
        { 3.0f, { 0.85f, 0.75f, 30.0f, 80.0f, 24.0f } },
    };
    for (const auto& c : cases)
    {
        const auto m = mapResonanceAmount (c.x);
        SCOPED_TRACE (c.x);
        EXPECT_FLOAT_EQ (m.sensitivity, c.expected.sensitivity);
        EXPECT_FLOAT_EQ (m.sharpness, c.expected.sharpness);
        EXPECT_FLOAT_EQ (m.attackMs, c.expected.attackMs);
        EXPECT_FLOAT_EQ (m.releaseMs, c.expected.releaseMs);
        EXPECT_FLOAT_EQ (m.maxReductionDb, c.expected.maxReductionDb);
    }
}

TEST (MacroMappings, HarshnessTableMeetsAtTheKnee)
{
    struct Case { float x, sensitivity, maxReductionDb; };
    // Below the knee at 0.35, sensitivity is 0.35 + 0.5x and reduction is 3 + 15x, reaching 0.525
    // and 8.25 dB at the knee. Above it, reduction stays at 8.25 dB while sensitivity climbs to
    // 1.0 at x = 1 and stays there for x = 2.
    for (const auto& c : { Case { 0.0f, 0.35f, 3.0f }, Case { 0.2f, 0.45f, 6.0f }, Case { 0.35f, 0.525f, 8.25f },
                           Case { 1.0f, 1.0f, 8.25f }, Case { 2.0f, 1.0f, 8.25f } })
    {
        const auto h = mapHarshnessAmount (c.x);
        EXPECT_NEAR (h.sensitivity, c.sensitivity, 1e-6f) << c.x;
        EXPECT_NEAR (h.maxReductionDb, c.maxReductionDb, 1e-5f) << c.x;
        EXPECT_EQ (h.lowHz, 700.0f);
        EXPECT_EQ (h.highHz, 20000.0f);
    }
    // Continuous at the knee from above.
    EXPECT_NEAR (mapHarshnessAmount (std::nextafter (0.35f, 1.0f)).sensitivity, 0.525f, 1e-6f);
}

TEST (MacroMappings, WidthTable)
{
    struct Case { float w, depth, body, presence, transient, motion, trim; };
    // The rows imply depth = 0.46 + 0.46 · smoothStep(0, 1, w), giving 0.69 at w = 0.5, and trim =
    // 0.65 · w², giving 0.65 × 0.25 = 0.1625 at w = 0.5. A -1 marks a field left unchecked for
    // that row.
    const Case cases[] = {
        { 0.0f, 0.46f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f },
        { 0.5f, 0.69f, 0.5512f, 0.4176f, 0.5f, 0.0022f, 0.1625f },
        { 1.0f, 0.92f, 0.9f, 1.0f, 1.0f, 0.4f, 0.65f },
        { -0.2f, 0.46f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f },
        { 1.7f, 0.92f, 0.9f, 1.0f, 1.0f, 0.4f, 0.65f },
        { 0.4f, 0.46f + 0.46f * smoothStep (0, 1, 0.4f), -1, -1, -1, 0.0f, (0.65f * 0.4f) * 0.4f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.w);
        // The second argument comes back unchanged as the quality field.
        const auto s = mapWidthToWidenerSettings (c.w, 1);
        EXPECT_EQ (s.width, std::clamp (c.w, 0.0f, 1.0f));
        EXPECT_NEAR (s.depth, c.depth, 1e-6f);
        if (c.body >= 0) { EXPECT_NEAR (s.bodyWidth, c.body, 1e-4f); }
        if (c.presence >= 0) { EXPECT_NEAR (s.presenceWidth, c.presence, 1e-4f); }
        if (c.transient >= 0) { EXPECT_NEAR (s.transientProtect, c.transient, 1e-6f); }
        EXPECT_NEAR (s.motion, c.motion, 1e-4f);
        EXPECT_NEAR (s.outputTrimDb, c.trim, 1e-6f);
        EXPECT_EQ (s.lowMonoHz, 300.0f);
        EXPECT_EQ (s.monoSafety, 0.0f);
        EXPECT_EQ (s.quality, 1);
        EXPECT_EQ (s.mode, 0);
    }
}

TEST (OverrideRule, WidenerFollowsMacroUntilSwitchedOn)
{
    VesperhazeAudioProcessor p;
    setRaw (p, ParameterIDs::monoSafety, 0.3f);
    setRaw (p, ParameterIDs::outputTrim, -6.0f);

    // With no manual switch on, the monoSafety and outputTrim values just written are ignored. The
    // depth and trim match the w = 0.5 row of the width table.
    auto s = makeWidenerSettings (p.parameters);
    EXPECT_EQ (s.monoSafety, 0.0f);
    EXPECT_FLOAT_EQ (s.outputTrimDb, 0.1625f);
    EXPECT_FLOAT_EQ (s.depth, 0.69f);
    EXPECT_EQ (s.mode, 0);
    EXPECT_EQ (s.quality, 0);

    // A pointer-to-member lets one loop check a different settings field for each case.
    struct Case { const char* switchId; const char* valueId; float raw; float WidenerSettings::* field; };
    const Case cases[] = {
        { ParameterIDs::depthManual, ParameterIDs::depth, 0.123f, &WidenerSettings::depth },
        { ParameterIDs::lowMonoManual, ParameterIDs::lowMono, 150.0f, &WidenerSettings::lowMonoHz },
        { ParameterIDs::bodyWidthManual, ParameterIDs::bodyWidth, 0.2f, &WidenerSettings::bodyWidth },
        { ParameterIDs::presenceWidthManual, ParameterIDs::presenceWidth, 0.9f, &WidenerSettings::presenceWidth },
        { ParameterIDs::transientProtectManual, ParameterIDs::transientProtect, 0.1f, &WidenerSettings::transientProtect },
        { ParameterIDs::motionManual, ParameterIDs::motion, 0.8f, &WidenerSettings::motion },
        { ParameterIDs::monoSafetyManual, ParameterIDs::monoSafety, 0.3f, &WidenerSettings::monoSafety },
        { ParameterIDs::outputTrimManual, ParameterIDs::outputTrim, -6.0f, &WidenerSettings::outputTrimDb },
    };
    for (const auto& c : cases)
    {
        // The value is written before its switch, so the switch turns on with the new value
        // already in place.
        setRaw (p, c.valueId, c.raw);
        setRaw (p, c.switchId, 1.0f);
        const auto overridden = makeWidenerSettings (p.parameters);
        // Zero tolerance requires the setting to be exactly the stored parameter value. The next
        // check allows 1e-3 because the normalise-and-store round trip may not return the
        // requested number exactly.
        EXPECT_NEAR (overridden.*c.field, p.parameters.getRawParameterValue (c.valueId)->load(), 0.0f) << c.switchId;
        EXPECT_NEAR (overridden.*c.field, c.raw, 1e-3f) << c.switchId;
    }

    // Every manual switch is still on from the loop, so setting width to 0 changes only the width
    // field. Mode and quality take the raw value 1 as the integer 1.
    setRaw (p, ParameterIDs::widenerMode, 1.0f);
    setRaw (p, ParameterIDs::quality, 1.0f);
    setRaw (p, ParameterIDs::width, 0.0f);
    s = makeWidenerSettings (p.parameters);
    EXPECT_EQ (s.mode, 1);
    EXPECT_EQ (s.quality, 1);
    EXPECT_EQ (s.width, 0.0f);
    EXPECT_FLOAT_EQ (s.outputTrimDb, -6.0f); // overridden: the width adds no boost
}

TEST (OverrideRule, SuppressorFollowsMacrosUntilSwitchedOn)
{
    VesperhazeAudioProcessor p;

    // The macro amounts come in as arguments rather than from parameters. 0.5 selects the middle
    // resonance row, and 0.2 gives harshness sensitivity 0.35 + 0.5 × 0.2 = 0.45 and reduction 3 +
    // 15 × 0.2 = 6 dB.
    auto s = makeSuppressorSettings (p.parameters, 0.5f, 0.2f);
    EXPECT_EQ (s.resonanceAmount, 0.5f);
    EXPECT_FLOAT_EQ (s.resonanceSensitivity, 0.6f);
    EXPECT_FLOAT_EQ (s.resonanceSharpness, 0.55f);
    EXPECT_FLOAT_EQ (s.resonanceAttackMs, 50.0f);
    EXPECT_FLOAT_EQ (s.resonanceReleaseMs, 120.0f);
    EXPECT_FLOAT_EQ (s.resonanceMaxReductionDb, 15.0f);
    EXPECT_EQ (s.harshnessAmount, 0.2f);
    EXPECT_NEAR (s.harshnessSensitivity, 0.45f, 1e-6f);
    EXPECT_NEAR (s.harshnessMaxReductionDb, 6.0f, 1e-5f);
    EXPECT_EQ (s.harshnessLowHz, 700.0f);
    EXPECT_EQ (s.harshnessHighHz, 20000.0f);

    // The amounts are stored as read, unclamped.
    EXPECT_EQ (makeSuppressorSettings (p.parameters, 1.5f, -0.5f).resonanceAmount, 1.5f);

    struct Case { const char* switchId; const char* valueId; float raw; float SuppressorSettings::* field; };
    const Case cases[] = {
        { ParameterIDs::resonanceSensitivityManual, ParameterIDs::resonanceSensitivity, 0.9f, &SuppressorSettings::resonanceSensitivity },
        { ParameterIDs::resonanceSharpnessManual, ParameterIDs::resonanceSharpness, 0.1f, &SuppressorSettings::resonanceSharpness },
        { ParameterIDs::resonanceAttackManual, ParameterIDs::resonanceAttack, 7.5f, &SuppressorSettings::resonanceAttackMs },
        { ParameterIDs::resonanceReleaseManual, ParameterIDs::resonanceRelease, 300.0f, &SuppressorSettings::resonanceReleaseMs },
        { ParameterIDs::resonanceMaxReductionManual, ParameterIDs::resonanceMaxReduction, 2.5f, &SuppressorSettings::resonanceMaxReductionDb },
        { ParameterIDs::harshnessSensitivityManual, ParameterIDs::harshnessSensitivity, 0.05f, &SuppressorSettings::harshnessSensitivity },
        { ParameterIDs::harshnessMaxReductionManual, ParameterIDs::harshnessMaxReduction, 20.0f, &SuppressorSettings::harshnessMaxReductionDb },
        { ParameterIDs::harshnessLowHzManual, ParameterIDs::harshnessLowHz, 1000.0f, &SuppressorSettings::harshnessLowHz },
        { ParameterIDs::harshnessHighHzManual, ParameterIDs::harshnessHighHz, 5000.0f, &SuppressorSettings::harshnessHighHz },
    };
    for (const auto& c : cases)
    {
        setRaw (p, c.valueId, c.raw);
        // This first confirms that each chosen raw value differs from the macro-derived one.
        // Without that, the check after the switch could pass even if the switch had no effect.
        EXPECT_NE (makeSuppressorSettings (p.parameters, 0.5f, 0.2f).*c.field,
                   p.parameters.getRawParameterValue (c.valueId)->load()) << c.switchId;
        setRaw (p, c.switchId, 1.0f);
        // Exact equality is expected because a switched-on field should take the stored parameter
        // value without any further mapping.
        EXPECT_EQ (makeSuppressorSettings (p.parameters, 0.5f, 0.2f).*c.field,
                   p.parameters.getRawParameterValue (c.valueId)->load()) << c.switchId;
    }
}
