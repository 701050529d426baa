/*
 * Builds the plugin's parameter list for the value tree state. Each float parameter is one
 * FloatSpec row that addFloat turns into an AudioParameterFloat, while bools and two-way choices
 * get their own helpers. addOverrideSwitches derives one bool for each entry of the ParameterIDs
 * base arrays. Parameters appear in the order of the add calls, so the main parameters come first
 * and the Manual switches last.
 */
#include "engine/VesperhazeAudioProcessor.h"
#include "engine/ParameterIDs.h"

namespace
{
    // One row of the float table: range bounds, step, skew and default, all in the parameter's own
    // unit, plus the unit label shown beside the value.
    struct FloatSpec
    {
        const char* id;
        const char* name;
        float start, end, interval, skew, defaultValue;
        const char* label;
    };

    using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;

    void addFloat (Layout& layout, const FloatSpec& f)
    {
        // Every parameter gets version hint 0 in its ParameterID. The default is given in the
        // range's own unit, not normalised.
        layout.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { f.id, 0 }, f.name,
            juce::NormalisableRange<float> (f.start, f.end, f.interval, f.skew),
            f.defaultValue,
            juce::AudioParameterFloatAttributes().withLabel (f.label)));
    }

    void addBool (Layout& layout, const juce::String& id, const juce::String& name)
    {
        // Bools always start off.
        layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 0 }, name, false));
    }

    void addChoice (Layout& layout, const char* id, const char* name, const char* first, const char* second)
    {
        // The choice starts at index 0, its first option.
        layout.add (std::make_unique<juce::AudioParameterChoice> (
            juce::ParameterID { id, 0 }, name, juce::StringArray { first, second }, 0));
    }

    void addOverrideSwitches (Layout& layout, const char* const* bases, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
        {
            const juce::String base (bases[i]);
            // The ID becomes base + "Manual" and the name base + " Manual Override", with the raw
            // ID used as name text. For depth this gives "depthManual", the same string as
            // ParameterIDs::depthManual.
            addBool (layout, base + "Manual", base + " Manual Override");
        }
    }
}

juce::AudioProcessorValueTreeState::ParameterLayout VesperhazeAudioProcessor::createParameterLayout()
{
    namespace id = ParameterIDs;

    Layout layout;

    //                       id                         name                       start    end      step    skew   default   label
    const FloatSpec width                  { id::width,                 "Width",                   0.0f,    1.0f,    0.001f, 1.0f,  0.5f,     "" };
    const FloatSpec depth                  { id::depth,                 "Depth",                   0.0f,    1.0f,    0.001f, 1.0f,  0.5f,     "" };
    // A skew of 0.35 gives the low frequencies more of the control. A normalised 0.5 maps to 80 +
    // 520 × 0.5^(1/0.35) ≈ 80 + 520 × 0.138 ≈ 152 Hz, then snaps to the 1 Hz step.
    const FloatSpec lowMono                { id::lowMono,               "Low Mono Frequency",      80.0f,   600.0f,  1.0f,   0.35f, 300.0f,   "Hz" };
    const FloatSpec bodyWidth              { id::bodyWidth,             "Body Width",              0.0f,    1.0f,    0.001f, 1.0f,  0.5f,     "" };
    const FloatSpec presenceWidth          { id::presenceWidth,         "Presence Width",          0.0f,    1.0f,    0.001f, 1.0f,  0.7f,     "" };
    const FloatSpec transientProtect       { id::transientProtect,      "Transient Protect",       0.0f,    1.0f,    0.001f, 1.0f,  0.6f,     "" };
    const FloatSpec motion                 { id::motion,                "Motion",                  0.0f,    1.0f,    0.001f, 1.0f,  0.25f,    "" };
    const FloatSpec monoSafety             { id::monoSafety,            "Mono Safety",             0.0f,    1.0f,    0.001f, 1.0f,  0.7f,     "" };
    // The only range that crosses zero. Its 0 dB default sits three quarters of the way up the
    // linear range (18 of 24 dB).
    const FloatSpec outputTrim             { id::outputTrim,            "Output Trim",             -18.0f,  6.0f,    0.1f,   1.0f,  0.0f,     "dB" };
    const FloatSpec resonanceAmount        { id::resonanceAmount,       "Resonance Suppress",      0.0f,    1.0f,    0.001f, 1.0f,  0.0f,     "" };
    const FloatSpec resonanceSensitivity   { id::resonanceSensitivity,  "Resonance Sensitivity",   0.0f,    1.0f,    0.001f, 1.0f,  0.5f,     "" };
    const FloatSpec resonanceSharpness     { id::resonanceSharpness,    "Resonance Sharpness",     0.0f,    1.0f,    0.001f, 1.0f,  0.5f,     "" };
    const FloatSpec resonanceAttack        { id::resonanceAttack,       "Resonance Attack",        5.0f,    200.0f,  0.1f,   1.0f,  50.0f,    "ms" };
    const FloatSpec resonanceRelease       { id::resonanceRelease,      "Resonance Release",       20.0f,   500.0f,  0.1f,   1.0f,  120.0f,   "ms" };
    const FloatSpec resonanceMaxReduction  { id::resonanceMaxReduction, "Resonance Max Reduction", 0.0f,    24.0f,   0.1f,   1.0f,  16.0f,    "dB" };
    const FloatSpec harshnessAmount        { id::harshnessAmount,       "Harshness",               0.0f,    1.0f,    0.001f, 1.0f,  0.0f,     "" };
    const FloatSpec harshnessSensitivity   { id::harshnessSensitivity,  "Harshness Sensitivity",   0.0f,    1.0f,    0.001f, 1.0f,  0.5f,     "" };
    const FloatSpec harshnessMaxReduction  { id::harshnessMaxReduction, "Harshness Max Reduction", 0.0f,    24.0f,   0.1f,   1.0f,  8.0f,     "dB" };
    const FloatSpec harshnessLowHz         { id::harshnessLowHz,        "Harshness Low",           200.0f,  6000.0f, 1.0f,   0.35f, 700.0f,   "Hz" };
    // The default is the top of the range, so with harshnessLowHz at its 700 Hz default the band
    // starts out spanning 700 Hz to 20 kHz.
    const FloatSpec harshnessHighHz        { id::harshnessHighHz,       "Harshness High",          1000.0f, 20000.0f,1.0f,   0.35f, 20000.0f, "Hz" };

    // Main parameters in order: bypass, width, widener mode, the eight detailed widener controls,
    // quality, the eleven suppressor controls, then the two suppressor switches.
    addBool (layout, id::bypass, "Bypass");
    addFloat (layout, width);
    addChoice (layout, id::widenerMode, "Widener Mode", "Legacy", "Adaptive Side V2");
    for (const auto* f : { &depth, &lowMono, &bodyWidth, &presenceWidth, &transientProtect, &motion, &monoSafety, &outputTrim })
        addFloat (layout, *f);
    addChoice (layout, id::quality, "Quality", "Live", "Studio");
    for (const auto* f : { &resonanceAmount, &resonanceSensitivity, &resonanceSharpness, &resonanceAttack, &resonanceRelease,
                           &resonanceMaxReduction, &harshnessAmount, &harshnessSensitivity, &harshnessMaxReduction,
                           &harshnessLowHz, &harshnessHighHz })
        addFloat (layout, *f);
    addBool (layout, id::resonanceDeltaMonitor, "Resonance Delta Monitor");
    addBool (layout, id::resonanceBypass, "Resonance Bypass");

    // The widener switches come first, each following its base in array order.
    addOverrideSwitches (layout, id::widenerOverrideBases, std::size (id::widenerOverrideBases));
    addOverrideSwitches (layout, id::suppressorOverrideBases, std::size (id::suppressorOverrideBases));

    return layout;
}
