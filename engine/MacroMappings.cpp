/*
 * Turns the macro amounts into the widener and suppressor settings records. Each map function
 * clamps its amount and derives every field from it. The make functions then overwrite single
 * fields with their detailed parameter wherever that parameter's manual switch is on. Parameter
 * values are read straight from the value tree state's raw atomics at the moment of the call.
 * Overrides are applied after the mapping, so an active switch wins over its macro.
 */
#include "engine/MacroMappings.h"

#include "engine/DspMath.h"
#include "engine/ParameterIDs.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
    // Leaves the macro-derived value in place when the switch is off. When the switch is on, the
    // detailed value replaces it as stored, without clamping.
    void overrideIfOn (const juce::AudioProcessorValueTreeState& p, const char* switchId,
                       const char* valueId, float& field) noexcept
    {
        if (isParameterOn (p, switchId))
            field = rawParameterValue (p, valueId);
    }
}

float rawParameterValue (const juce::AudioProcessorValueTreeState& parameters, const char* id) noexcept
{
    // Relaxed load: only this one value is read, with no ordering against reads of other
    // parameters.
    if (auto* value = parameters.getRawParameterValue (id))
        return value->load (std::memory_order_relaxed);

    // An unknown ID asserts in debug builds and reads as 0, so an unknown switch counts as off.
    jassertfalse; // unknown parameter ID
    return 0.0f;
}

ResonanceMacro mapResonanceAmount (float amount) noexcept
{
    const float x = clamp01 (amount);
    // Each field moves linearly with the clamped amount. At x = 0.5 the five values, in order, are
    // 0.6, 0.55, 50, 120 and 15; the third and fourth fall as the amount rises.
    return { 0.35f + 0.5f * x,
             0.35f + 0.4f * x,
             70.0f - 40.0f * x,
             160.0f - 80.0f * x,
             6.0f + 18.0f * x };
}

HarshnessMacro mapHarshnessAmount (float amount) noexcept
{
    const float x = clamp01 (amount);
    HarshnessMacro h { 0.0f, 0.0f, 700.0f, 20000.0f };

    // Two segments meet at 0.35. Below it, both values rise together: x = 0.175 gives t = 0.5,
    // sensitivity 0.4375 and 5.625 dB. Above it, only sensitivity keeps rising, so x = 0.675 gives
    // 0.7625 while the reduction stays at 8.25 dB. The 700 and 20000 set at the start do not
    // change with the amount.
    if (x <= 0.35f)
    {
        const float t = x / 0.35f;
        h.sensitivity    = 0.35f + t * (0.525f - 0.35f);
        h.maxReductionDb = 3.0f + t * (8.25f - 3.0f);
    }
    else
    {
        h.sensitivity    = 0.525f + ((x - 0.35f) / (1.0f - 0.35f)) * (1.0f - 0.525f);
        h.maxReductionDb = 8.25f;
    }

    return h;
}

WidenerSettings mapWidthToWidenerSettings (float width, int quality) noexcept
{
    const float w = clamp01 (width);
    // Motion stays 0 up to width 0.4 and then grows as the square of a smooth step. At w = 0.5 the
    // step is about 0.074 and motion is about 0.0022, while depth is 0.69 and output trim is
    // 0.1625 dB.
    const float motionStep = smoothStep (0.4f, 1.0f, w);

    WidenerSettings s;
    s.width            = w;
    s.depth            = 0.46f + 0.46f * smoothStep (0.0f, 1.0f, w);
    s.lowMonoHz        = 300.0f;
    s.bodyWidth        = std::pow (smoothStep (0.02f, 0.92f, w), 0.82f) * 0.9f;
    s.presenceWidth    = std::pow (smoothStep (0.14f, 1.0f, w), 0.9f);
    s.transientProtect = smoothStep (0.0f, 1.0f, w);
    s.motion           = (0.4f * motionStep) * motionStep;
    // Mono safety, low-mono frequency and mode start at fixed values; only their override switches
    // and the mode parameter change them.
    s.monoSafety       = 0.0f;
    s.outputTrimDb     = (0.65f * w) * w;
    s.quality          = quality;
    s.mode             = 0;
    return s;
}

WidenerSettings makeWidenerSettings (const juce::AudioProcessorValueTreeState& p) noexcept
{
    namespace id = ParameterIDs;

    // The quality switch gives 1 when on and 0 otherwise, and it goes into the record before any
    // override.
    auto s = mapWidthToWidenerSettings (rawParameterValue (p, id::width),
                                        isParameterOn (p, id::quality) ? 1 : 0);

    overrideIfOn (p, id::depthManual,            id::depth,            s.depth);
    overrideIfOn (p, id::lowMonoManual,          id::lowMono,          s.lowMonoHz);
    overrideIfOn (p, id::bodyWidthManual,        id::bodyWidth,        s.bodyWidth);
    overrideIfOn (p, id::presenceWidthManual,    id::presenceWidth,    s.presenceWidth);
    overrideIfOn (p, id::transientProtectManual, id::transientProtect, s.transientProtect);
    overrideIfOn (p, id::motionManual,           id::motion,           s.motion);
    overrideIfOn (p, id::monoSafetyManual,       id::monoSafety,       s.monoSafety);
    overrideIfOn (p, id::outputTrimManual,       id::outputTrim,       s.outputTrimDb);

    // Mode is read last and has no macro value, so it is set every time.
    s.mode = isParameterOn (p, id::widenerMode) ? 1 : 0;
    return s;
}

SuppressorSettings makeSuppressorSettings (const juce::AudioProcessorValueTreeState& p,
                                           float resonanceAmount, float harshnessAmount) noexcept
{
    namespace id = ParameterIDs;

    const auto m = mapResonanceAmount (resonanceAmount);
    const auto h = mapHarshnessAmount (harshnessAmount);

    SuppressorSettings s;
    // The amounts are stored as passed, while the derived fields come from the clamped values. An
    // amount of 1.4 is stored as 1.4 but maps the same as 1.
    s.resonanceAmount         = resonanceAmount;
    s.resonanceSensitivity    = m.sensitivity;
    s.resonanceSharpness      = m.sharpness;
    s.resonanceAttackMs       = m.attackMs;
    s.resonanceReleaseMs      = m.releaseMs;
    s.resonanceMaxReductionDb = m.maxReductionDb;
    s.harshnessAmount         = harshnessAmount;
    s.harshnessSensitivity    = h.sensitivity;
    s.harshnessMaxReductionDb = h.maxReductionDb;
    s.harshnessLowHz          = h.lowHz;
    s.harshnessHighHz         = h.highHz;

    overrideIfOn (p, id::resonanceSensitivityManual,  id::resonanceSensitivity,  s.resonanceSensitivity);
    overrideIfOn (p, id::resonanceSharpnessManual,    id::resonanceSharpness,    s.resonanceSharpness);
    overrideIfOn (p, id::resonanceAttackManual,       id::resonanceAttack,       s.resonanceAttackMs);
    overrideIfOn (p, id::resonanceReleaseManual,      id::resonanceRelease,      s.resonanceReleaseMs);
    overrideIfOn (p, id::resonanceMaxReductionManual, id::resonanceMaxReduction, s.resonanceMaxReductionDb);
    overrideIfOn (p, id::harshnessSensitivityManual,  id::harshnessSensitivity,  s.harshnessSensitivity);
    overrideIfOn (p, id::harshnessMaxReductionManual, id::harshnessMaxReduction, s.harshnessMaxReductionDb);
    overrideIfOn (p, id::harshnessLowHzManual,        id::harshnessLowHz,        s.harshnessLowHz);
    overrideIfOn (p, id::harshnessHighHzManual,       id::harshnessHighHz,       s.harshnessHighHz);
    return s;
}
