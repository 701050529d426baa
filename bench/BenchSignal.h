#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <benchmark/benchmark.h>

#include <cmath>

namespace bench
{
    // A fixed stereo programme: two partly correlated noises, a few steady
    // tones that give the suppressor resonances to find, and a slow amplitude
    // swell so the transient detectors move.
    inline juce::AudioBuffer<float> makeProgramme (double sampleRate, int numSamples)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        juce::Random random (20261213);
        const double tones[] = { 440.0, 1870.0, 3150.0, 7300.0 };

        for (int i = 0; i < numSamples; ++i)
        {
            const double t = (double) i / sampleRate;
            const float common = random.nextFloat() * 2.0f - 1.0f;
            double tonal = 0.0;

            for (double hz : tones)
                tonal += 0.06 * std::sin (juce::MathConstants<double>::twoPi * hz * t);

            const auto swell = (float) (0.6 + 0.4 * std::sin (juce::MathConstants<double>::twoPi * 1.3 * t));

            for (int ch = 0; ch < 2; ++ch)
            {
                const float own = random.nextFloat() * 2.0f - 1.0f;
                buffer.setSample (ch, i, swell * (0.15f * common + 0.08f * own + (float) tonal));
            }
        }

        return buffer;
    }

    // Seconds of audio per second of CPU time: the benchmark divides the total
    // audio duration by the CPU time of the timed loop.
    inline void reportRealTimeFactor (benchmark::State& state, double samplesPerIteration, double sampleRate)
    {
        state.counters["rtf"] = benchmark::Counter (samplesPerIteration / sampleRate,
                                                    benchmark::Counter::kIsIterationInvariantRate);
    }

    // CPU time per processed sample, in seconds (printed with an SI prefix: 12.3n is 12.3 ns).
    inline void reportTimePerSample (benchmark::State& state, double samplesPerIteration)
    {
        state.counters["t/sample"] = benchmark::Counter (samplesPerIteration,
                                                         benchmark::Counter::kIsIterationInvariantRate
                                                             | benchmark::Counter::kInvert);
    }
}
