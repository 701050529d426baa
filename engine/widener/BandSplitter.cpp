/*
 * Designs and clears the two low-passes; after prepare only the low crossover moves, and the mid
 * crossover stays fixed.
 */
#include "engine/widener/BandSplitter.h"

void BandSplitter::prepare (double sampleRate, float lowHz, float midHz)
{
    lowSplit.prepareLowPass (sampleRate, lowHz);
    midSplit.prepareLowPass (sampleRate, midHz);
}

void BandSplitter::setLowCrossover (float hz)
{
    lowSplit.setLowPass (hz);
}

void BandSplitter::reset()
{
    lowSplit.reset();
    midSplit.reset();
}
