/*
 * Sets the 12 ms fall and 180 ms recovery coefficients and restarts the guard at unity gain.
 */
#include "engine/widener/CorrelationGuard.h"

#include "engine/DspMath.h"

void CorrelationGuard::prepare (double sampleRate) noexcept
{
    attackCoeff = onePoleCoefficient (sampleRate, 12.0f);
    releaseCoeff = onePoleCoefficient (sampleRate, 180.0f);
    reset();
}

void CorrelationGuard::reset() noexcept
{
    gain = 1.0f;
}
