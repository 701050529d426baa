#pragma once

#include "engine/tone/StftEngine.h"

#include <atomic>
#include <vector>

// One channel of the suppressor: its transform engine, the per-bin resonance
// detection and the harshness band state. currentMaxReductionDb is written by
// the audio thread and read by the editor with relaxed atomics.
struct SuppressorChannel
{
    static constexpr int numHarshnessBands = 6;

    StftEngine engine;
    std::vector<float> detection;                    // per bin, 0..1
    std::atomic<float> currentMaxReductionDb { 0.0f }; // largest reduction of the last frame, dB
    float bandEnergy[numHarshnessBands] {};          // smoothed mean bin energy per band
    float bandDetection[numHarshnessBands] {};       // 0..1
    float bandReductionDb[numHarshnessBands] {};     // applied in the next frame
    float referenceEnergy = 0.0f;                    // smoothed mean bin energy outside the range
};
