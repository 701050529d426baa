/*
 * Runs a two-path stereo widener, where mode 0 selects the legacy path and any other mode selects
 * the adaptive side path. prepare designs every filter and delay line for both paths, starts each
 * smoother at the current setting, and then applies the quality and clears all state. Each process
 * call first bypasses at zero width, clears whichever path a quality or mode change affects, and
 * retargets the smoothers. It then moves the low crossover once for the block and hands the buffer
 * to processLegacy or processAdaptiveSide. settings is read afresh on every block.
 */
#include "engine/widener/StereoWidener.h"

#include "engine/DspMath.h"

namespace
{
    // Every parameter smoother ramps over 25 ms; for example, that is 1200 steps at 48 kHz.
    constexpr double smoothingSeconds      = 0.025;
    constexpr float initialLowCrossoverHz  = 300.0f;
    constexpr float midCrossoverHz         = 2500.0f;
    constexpr float airHighPassHz          = 5000.0f;
    constexpr float studioSideLowPassHz    = 8000.0f;
    constexpr float liveSideLowPassHz      = 7200.0f;
    constexpr float correlationMs          = 45.0f;
    constexpr float presenceAttackMs       = 1.5f;
    constexpr float presenceReleaseMs      = 45.0f;

    // Linear output gain of a trim in decibels; -100 dB and below is silence.
    float outputGainOf (float trimDb) noexcept
    {
        return juce::Decibels::decibelsToGain (trimDb);
    }
}

void StereoWidener::prepare (double newSampleRate)
{
    // The rate is stored first because every prepare call below and setQuality read this member.
    sampleRate = newSampleRate;

    for (auto& splitter : legacySplitters)
        splitter.prepare (sampleRate, initialLowCrossoverHz, midCrossoverHz);

    airHighPass.prepareHighPass (sampleRate, airHighPassHz);

    // Lines 1 and 3 start their LFO ahead of lines 0 and 2.
    for (int k = 0; k < 4; ++k)
        legacyDelays[k].prepare (sampleRate, (k & 1) != 0);

    for (auto& splitter : adaptiveSplitters)
        splitter.prepare (sampleRate, initialLowCrossoverHz, midCrossoverHz);

    sideHighPass.prepareHighPass (sampleRate, initialLowCrossoverHz);

    for (int k = 0; k < 4; ++k)
        adaptiveDelays[k].prepare (sampleRate, (k & 1) != 0);

    // Records the crossover just designed, so process redesigns only when the low-mono value
    // differs from it.
    designedLowCrossoverHz = initialLowCrossoverHz;

    midTransient.prepare (sampleRate);
    highTransient.prepare (sampleRate);

    correlationMeter.prepare (sampleRate, correlationMs);
    correlationGuard.prepare (sampleRate);
    sideEnvelope.prepare (sampleRate);
    sideLimiter.prepare (sampleRate);

    presenceAttackCoeff  = onePoleCoefficient (sampleRate, presenceAttackMs);
    presenceReleaseCoeff = onePoleCoefficient (sampleRate, presenceReleaseMs);

    // Every smoother rests on the settings as they stand.
    const std::pair<juce::SmoothedValue<float>*, float> smoothers[] = {
        { &widthSmoother,            settings.width },
        { &depthSmoother,            settings.depth },
        { &lowMonoSmoother,          settings.lowMonoHz },
        { &bodyWidthSmoother,        settings.bodyWidth },
        { &presenceWidthSmoother,    settings.presenceWidth },
        { &transientProtectSmoother, settings.transientProtect },
        { &motionSmoother,           settings.motion },
        { &monoSafetySmoother,       settings.monoSafety },
        { &outputGainSmoother,       outputGainOf (settings.outputTrimDb) },
    };

    for (const auto& [smoother, value] : smoothers)
    {
        smoother->reset (sampleRate, smoothingSeconds);
        // Setting current and target together leaves each smoother at rest, with no ramp from an
        // earlier value.
        smoother->setCurrentAndTargetValue (value);
    }

    // setQuality needs the stored sample rate for the side low-pass; reset follows so that every
    // state starts cleared.
    setQuality (settings.quality);
    reset();
    appliedMode = settings.mode;
}

void StereoWidener::setQuality (int quality)
{
    // process compares settings.quality against this value to detect a quality change.
    appliedQuality = quality;

    // Chains 0 and 2 of each path take one coefficient set, 1 and 3 the other.
    legacyAllpass.configure (quality);
    adaptiveAllpass.configure (quality);

    // prepareLowPass clears the side low-pass state as well as redesigning it, at 8 kHz for Studio
    // and 7.2 kHz otherwise.
    sideLowPass.prepareLowPass (sampleRate, quality == 1 ? studioSideLowPassHz : liveSideLowPassHz);
}

void StereoWidener::reset()
{
    for (auto& splitter : legacySplitters)
        splitter.reset();

    airHighPass.reset();

    for (auto& splitter : adaptiveSplitters)
        splitter.reset();

    sideLowPass.reset();
    sideHighPass.reset();

    legacyAllpass.reset();
    adaptiveAllpass.reset();

    for (int k = 0; k < 4; ++k)
    {
        legacyDelays[k].reset();
        adaptiveDelays[k].reset();
    }

    sideEnvelope.reset();
    sideLimiter.reset();

    // Matching the current mode here keeps process from treating the next block as a mode change.
    appliedMode = settings.mode;

    midTransient.reset();
    highTransient.reset();
    presenceEnvelope = 0.0f;

    correlationMeter.reset();
    correlationGuard.reset();
}

void StereoWidener::resetMode (int mode)
{
    // Mode 0 clears the legacy path, including the presence envelope; any other value clears the
    // adaptive path and its side filters, envelope and limiter.
    if (mode == 0)
    {
        for (auto& splitter : legacySplitters)
            splitter.reset();

        airHighPass.reset();

        legacyAllpass.reset();

        for (auto& line : legacyDelays)
            line.reset();

        presenceEnvelope = 0.0f;
    }
    else
    {
        for (auto& splitter : adaptiveSplitters)
            splitter.reset();

        adaptiveAllpass.reset();

        for (auto& line : adaptiveDelays)
            line.reset();

        sideLowPass.reset();
        sideEnvelope.reset();
        sideLimiter.reset();
        sideHighPass.reset();
    }

    // The transient detectors keep running across a change of path.
    correlationMeter.reset();
    correlationGuard.reset();
}

void StereoWidener::process (juce::AudioBuffer<float>& buffer)
{
    // Denormal floats are flushed to zero for the duration of the block.
    const juce::ScopedNoDenormals noDenormals;

    if (buffer.getNumChannels() <= 0)
        return;

    // At zero width the audio passes untouched and everything is cleared, so
    // the effect fades in from nothing once the width rises again.
    if (settings.width <= 0.0f)
    {
        widthSmoother.setCurrentAndTargetValue (0.0f);
        // Because the audio passes at unity here, the output gain restarts at 1 and ramps to the
        // trim once the width rises.
        outputGainSmoother.setCurrentAndTargetValue (1.0f);
        reset();
        return;
    }

    // A quality change alters both paths' all-pass configuration, so both paths are cleared, not
    // just the active one.
    if (settings.quality != appliedQuality)
    {
        setQuality (settings.quality);
        resetMode (0);
        resetMode (1);
    }

    if (settings.mode != appliedMode)
    {
        // Only the newly selected path is cleared, so it starts from silence rather than from
        // state it held when last active; the correlation meter and guard are cleared as well.
        resetMode (settings.mode);
        appliedMode = settings.mode;
    }

    widthSmoother.setTargetValue (settings.width);
    depthSmoother.setTargetValue (settings.depth);
    lowMonoSmoother.setTargetValue (settings.lowMonoHz);
    bodyWidthSmoother.setTargetValue (settings.bodyWidth);
    presenceWidthSmoother.setTargetValue (settings.presenceWidth);
    transientProtectSmoother.setTargetValue (settings.transientProtect);
    motionSmoother.setTargetValue (settings.motion);
    monoSafetySmoother.setTargetValue (settings.monoSafety);
    outputGainSmoother.setTargetValue (outputGainOf (settings.outputTrimDb));

    // The low crossover follows the low-mono ramp once per block, in both
    // paths, to the value reached at the end of the block.
    const float lowMonoHz = lowMonoSmoother.skip (buffer.getNumSamples());

    // Any change, however small, triggers a redesign; the splitters and high-pass keep their
    // filter states across it.
    if (! juce::exactlyEqual (lowMonoHz, designedLowCrossoverHz))
    {
        for (auto& splitter : legacySplitters)
            splitter.setLowCrossover (lowMonoHz);

        for (auto& splitter : adaptiveSplitters)
            splitter.setLowCrossover (lowMonoHz);

        // The side high-pass follows the same crossover as the splitters' low bands.
        sideHighPass.setHighPass (lowMonoHz);
        designedLowCrossoverHz = lowMonoHz;
    }

    // appliedMode now equals settings.mode, and any mode other than 0 runs the adaptive side path.
    if (appliedMode == 0)
        processLegacy (buffer);
    else
        processAdaptiveSide (buffer);
}
