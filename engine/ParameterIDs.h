/*
 * Holds every parameter ID string in one place, for the layout, the processor's state handling and
 * anything that looks a parameter up by ID. Some detailed widener and suppressor parameters have a
 * companion switch whose ID is the parameter's own ID plus "Manual". The two base arrays list
 * which parameters have one, and the layout builds each switch ID by adding that suffix to an
 * array entry. An array entry and its Manual constant must therefore stay in step, and
 * numParameters must match the number of parameters the layout adds.
 */
#pragma once

// The string keys of every parameter, written once. IDs are case-sensitive and
// are what hosts, saved sessions and the editor's attachments refer to.
namespace ParameterIDs
{
    // A bool; the processor hands the parameter with this ID to the host as its bypass parameter,
    // and while it is on only the latency-keeping delay runs.
    inline constexpr const char* bypass                = "bypass";
    inline constexpr const char* width                 = "width";
    // A two-option choice: index 0 is Legacy, 1 is Adaptive Side V2. The quality choice below
    // works the same way, with Live and Studio.
    inline constexpr const char* widenerMode           = "widenerMode";
    inline constexpr const char* depth                 = "depth";
    inline constexpr const char* lowMono               = "lowMono";
    inline constexpr const char* bodyWidth             = "bodyWidth";
    inline constexpr const char* presenceWidth         = "presenceWidth";
    inline constexpr const char* transientProtect      = "transientProtect";
    inline constexpr const char* motion                = "motion";
    inline constexpr const char* monoSafety            = "monoSafety";
    inline constexpr const char* outputTrim            = "outputTrim";
    inline constexpr const char* quality               = "quality";
    // This and harshnessAmount are the two amounts that engage tone protection when either is
    // above 0 and resonanceBypass is off. Neither has a Manual switch.
    inline constexpr const char* resonanceAmount       = "resonanceAmount";
    inline constexpr const char* resonanceSensitivity  = "resonanceSensitivity";
    inline constexpr const char* resonanceSharpness    = "resonanceSharpness";
    inline constexpr const char* resonanceAttack       = "resonanceAttack";
    inline constexpr const char* resonanceRelease      = "resonanceRelease";
    inline constexpr const char* resonanceMaxReduction = "resonanceMaxReduction";
    inline constexpr const char* harshnessAmount       = "harshnessAmount";
    inline constexpr const char* harshnessSensitivity  = "harshnessSensitivity";
    inline constexpr const char* harshnessMaxReduction = "harshnessMaxReduction";
    inline constexpr const char* harshnessLowHz        = "harshnessLowHz";
    inline constexpr const char* harshnessHighHz       = "harshnessHighHz";
    inline constexpr const char* resonanceDeltaMonitor = "resonanceDeltaMonitor";
    inline constexpr const char* resonanceBypass       = "resonanceBypass";

    // Override switches: the detailed parameter's ID followed by "Manual".
    inline constexpr const char* depthManual                 = "depthManual";
    inline constexpr const char* lowMonoManual               = "lowMonoManual";
    inline constexpr const char* bodyWidthManual             = "bodyWidthManual";
    inline constexpr const char* presenceWidthManual         = "presenceWidthManual";
    inline constexpr const char* transientProtectManual      = "transientProtectManual";
    inline constexpr const char* motionManual                = "motionManual";
    inline constexpr const char* monoSafetyManual            = "monoSafetyManual";
    inline constexpr const char* outputTrimManual            = "outputTrimManual";
    inline constexpr const char* resonanceSensitivityManual  = "resonanceSensitivityManual";
    inline constexpr const char* resonanceSharpnessManual    = "resonanceSharpnessManual";
    inline constexpr const char* resonanceAttackManual       = "resonanceAttackManual";
    inline constexpr const char* resonanceReleaseManual      = "resonanceReleaseManual";
    inline constexpr const char* resonanceMaxReductionManual = "resonanceMaxReductionManual";
    inline constexpr const char* harshnessSensitivityManual  = "harshnessSensitivityManual";
    inline constexpr const char* harshnessMaxReductionManual = "harshnessMaxReductionManual";
    inline constexpr const char* harshnessLowHzManual        = "harshnessLowHzManual";
    inline constexpr const char* harshnessHighHzManual       = "harshnessHighHzManual";

    // Base IDs of the override switches, in layout order.
    inline constexpr const char* widenerOverrideBases[] = {
        depth, lowMono, bodyWidth, presenceWidth, transientProtect, motion, monoSafety, outputTrim
    };
    // The switches are added to the layout after all other parameters, in the order of these two
    // arrays.
    inline constexpr const char* suppressorOverrideBases[] = {
        resonanceSensitivity, resonanceSharpness, resonanceAttack, resonanceRelease, resonanceMaxReduction,
        harshnessSensitivity, harshnessMaxReduction, harshnessLowHz, harshnessHighHz
    };

    // Counts the 25 main parameters plus the 8 widener and 9 suppressor switches, which is the 42
    // entries createParameterLayout adds.
    inline constexpr int numParameters = 42;
}
