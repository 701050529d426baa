#include "engine/widener/ModulatedDelayLine.h"

namespace
{
    constexpr double kFallbackSampleRate = 48000.0;
}

void ModulatedDelayLine::prepare (double newSampleRate, bool offsetPhase) noexcept
{
    // Below 1 Hz one LFO step could exceed a full turn, and a non-finite rate
    // would leave the phase non-finite for good.
    sampleRate = (std::isfinite (newSampleRate) && newSampleRate >= 1.0) ? newSampleRate
                                                                          : kFallbackSampleRate;
    studioPhaseStep = phaseStep (0.071, sampleRate);
    livePhaseStep = phaseStep (0.053, sampleRate);
    initialPhase = offsetPhase ? kOffsetPhase : 0.0;
    reset();
}

void ModulatedDelayLine::reset() noexcept
{
    for (auto& s : buffer)
        s = 0.0f;

    lfoPhase = initialPhase;
    writeIndex = 0;
}
