/*
 * Sets the 45 ms level smoothing, 8 ms fall and 180 ms recovery coefficients; reset clears both
 * energies and restores unity gain.
 */
#include "engine/widener/SideLimiter.h"

#include "engine/DspMath.h"

void SideLimiter::prepare (double sampleRate) noexcept
{
    energyCoeff = onePoleCoefficient (sampleRate, 45.0f);
    attackCoeff = onePoleCoefficient (sampleRate, 8.0f);
    releaseCoeff = onePoleCoefficient (sampleRate, 180.0f);
    reset();
}

void SideLimiter::reset() noexcept
{
    midEnergy = 0.0f;
    sideEnergy = 0.0f;
    gain = 1.0f;
}
