/*
 * Sets the 3 ms attack, 28 ms release and 110 ms slow coefficients; clearing both envelopes makes
 * the ducking factor start at 1.
 */
#include "engine/widener/SideEnvelope.h"

#include "engine/DspMath.h"

void SideEnvelope::prepare (double sampleRate) noexcept
{
    attackCoeff = onePoleCoefficient (sampleRate, 3.0f);
    releaseCoeff = onePoleCoefficient (sampleRate, 28.0f);
    slowCoeff = onePoleCoefficient (sampleRate, 110.0f);
    reset();
}

void SideEnvelope::reset() noexcept
{
    fast = 0.0f;
    slow = 0.0f;
}
