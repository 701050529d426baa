#pragma once

// Detailed widener settings for one block, derived from "width" or taken from
// the detailed parameters whose override switch is on.
struct WidenerSettings
{
    float width            = 0.5f;
    float depth            = 0.5f;
    float lowMonoHz        = 300.0f;
    float bodyWidth        = 0.5f;
    float presenceWidth    = 0.7f;
    float transientProtect = 0.6f;
    float motion           = 0.25f;
    float monoSafety       = 0.7f;
    float outputTrimDb     = 0.0f;
    int quality            = 0; // 0 = Live, 1 = Studio
    int mode               = 0; // 0 = Legacy, 1 = Adaptive Side V2
};

// Detailed suppressor settings for one block, derived from the two amounts or
// taken from overridden detailed parameters.
struct SuppressorSettings
{
    float resonanceAmount         = 0.0f;
    float resonanceSensitivity    = 0.5f;
    float resonanceSharpness      = 0.5f;
    float resonanceAttackMs       = 50.0f;
    float resonanceReleaseMs      = 120.0f;
    float resonanceMaxReductionDb = 16.0f;
    float harshnessAmount         = 0.0f;
    float harshnessSensitivity    = 0.5f;
    float harshnessMaxReductionDb = 8.0f;
    float harshnessLowHz          = 2000.0f;
    float harshnessHighHz         = 8000.0f;
};

struct ResonanceMacro
{
    float sensitivity;
    float sharpness;
    float attackMs;
    float releaseMs;
    float maxReductionDb;
};

struct HarshnessMacro
{
    float sensitivity;
    float maxReductionDb;
    float lowHz;
    float highHz;
};
