/*
 * Derives the detector's smoothing coefficients from the sample rate and clears its envelope
 * state.
 */
#include "engine/widener/TransientDetector.h"

#include "engine/DspMath.h"

void TransientDetector::prepare (double sampleRate) noexcept
{
    fastAttackCoeff = onePoleCoefficient (sampleRate, 0.7f);
    fastReleaseCoeff = onePoleCoefficient (sampleRate, 18.0f);
    slowCoeff = onePoleCoefficient (sampleRate, 45.0f);
    outputReleaseCoeff = onePoleCoefficient (sampleRate, 35.0f);
    // Clears the envelopes so levels from an earlier rate don't carry over.
    reset();
}

void TransientDetector::reset() noexcept
{
    fast = 0.0f;
    slow = 0.0f;
    output = 0.0f;
}
