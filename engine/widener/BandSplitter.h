#pragma once

#include "engine/widener/FilterPair.h"

// Splits a signal into low, mid and high bands with two Linkwitz-Riley
// low-passes; the mid low-pass only sees what is left above the low band, so the
// three bands always add back up to the input. No latency.
class BandSplitter
{
public:
    void prepare (double sampleRate, float lowHz, float midHz);

    // Moves the low crossover; all filter states carry over.
    void setLowCrossover (float hz);

    void split (float x, float& low, float& mid, float& high) noexcept
    {
        low = lowSplit.process (x);
        const float rest = x - low;
        mid = midSplit.process (rest);
        high = rest - mid;
    }

    void reset();

private:
    FilterPair lowSplit;
    FilterPair midSplit;
};
