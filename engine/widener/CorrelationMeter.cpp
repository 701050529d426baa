/*
 * Sets the smoothing coefficient from the given time and clears all three averages, so the meter
 * reads 0.
 */
#include "engine/widener/CorrelationMeter.h"

#include "engine/DspMath.h"

void CorrelationMeter::prepare (double sampleRate, float ms) noexcept
{
    coeff = onePoleCoefficient (sampleRate, ms);
    reset();
}

void CorrelationMeter::reset() noexcept
{
    cross = 0.0f;
    energyA = 0.0f;
    energyB = 0.0f;
}
