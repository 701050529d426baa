/*
 * Times each widener building block on its own by feeding it the cached stereo programme one
 * sample at a time through a shared runner. Each benchmark builds and prepares one block, then
 * hands runBlock a lambda that turns a left/right sample pair into one float. runBlock sums those
 * floats over all samples of an iteration so the work cannot be dropped, and reports CPU time per
 * sample. The two blocks that take a quality argument are registered once for each of its values,
 * 0 and 1.
 */
#include "bench/BenchSignal.h"

#include "engine/widener/AllpassChain.h"
#include "engine/widener/BandSplitter.h"
#include "engine/widener/CorrelationGuard.h"
#include "engine/widener/CorrelationMeter.h"
#include "engine/widener/FilterPair.h"
#include "engine/widener/ModulatedDelayLine.h"
#include "engine/widener/SideEnvelope.h"
#include "engine/widener/SideLimiter.h"
#include "engine/widener/TransientDetector.h"

// Each widener building block alone, one sample at a time over 4096 samples
// of programme at 48 kHz. Reported: CPU time per sample.
namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int length = 4096;

    // The buffer is a function-local static, built on the first call and then shared by every
    // benchmark here; runBlock asks for it before its timed loop, so generating it is never timed.
    const juce::AudioBuffer<float>& programme()
    {
        static const auto buffer = bench::makeProgramme (sampleRate, length);
        return buffer;
    }

    // Every iteration replays the same 4096 samples, while the block's own state carries over from
    // one iteration to the next. Passing the sum to DoNotOptimize keeps the compiler from
    // discarding the per-sample calls.
    template <typename PerSample>
    void runBlock (benchmark::State& state, PerSample&& perSample)
    {
        const float* left = programme().getReadPointer (0);
        const float* right = programme().getReadPointer (1);

        for (auto _ : state)
        {
            float sum = 0.0f;

            for (int i = 0; i < length; ++i)
                sum += perSample (left[i], right[i]);

            benchmark::DoNotOptimize (sum);
        }

        // The count is per iteration: if an iteration takes 41 µs, 41e-6 / 4096 gives about 10 ns
        // per sample.
        bench::reportTimePerSample (state, length);
    }

    void filterPair (benchmark::State& state)
    {
        FilterPair f;
        f.prepareLowPass (sampleRate, 2500.0f);
        runBlock (state, [&] (float x, float) { return f.process (x); });
    }

    void bandSplitter (benchmark::State& state)
    {
        BandSplitter s;
        s.prepare (sampleRate, 300.0f, 2500.0f);
        runBlock (state, [&] (float x, float)
        {
            float low, mid, high;
            s.split (x, low, mid, high);
            return low + mid + high;
        });
    }

    void allpassChain (benchmark::State& state)
    {
        AllpassChain c;
        // The registered argument, 0 or 1, goes straight into configure; the second argument stays
        // false in both runs.
        c.configure ((int) state.range (0), false);
        runBlock (state, [&] (float x, float) { return c.process (x); });
    }

    void modulatedDelayLine (benchmark::State& state)
    {
        ModulatedDelayLine d;
        d.prepare (sampleRate, false);
        const int quality = (int) state.range (0);
        // Only quality differs between the two registrations; the other process arguments are the
        // same constants on every sample.
        runBlock (state, [&] (float x, float) { return d.process (x, 0.5f, quality, 1.0f); });
    }

    void transientDetector (benchmark::State& state)
    {
        TransientDetector t;
        t.prepare (sampleRate);
        runBlock (state, [&] (float x, float) { return t.process (x); });
    }

    void correlationMeter (benchmark::State& state)
    {
        CorrelationMeter m;
        m.prepare (sampleRate, 45.0f);
        runBlock (state, [&] (float l, float r) { return m.process (l, r); });
    }

    void correlationGuard (benchmark::State& state)
    {
        CorrelationGuard g;
        g.prepare (sampleRate);
        // Only the left channel is fed, and the second argument is a constant 0.7.
        runBlock (state, [&] (float l, float) { return g.process (l, 0.7f); });
    }

    void sideEnvelope (benchmark::State& state)
    {
        SideEnvelope e;
        e.prepare (sampleRate);
        runBlock (state, [&] (float x, float) { return e.process (x); });
    }

    void sideLimiter (benchmark::State& state)
    {
        SideLimiter l;
        l.prepare (sampleRate);
        // The left sample is passed as m and the right as s, with a constant 0.7 as the third
        // argument.
        runBlock (state, [&] (float m, float s) { return l.process (m, s, 0.7f); });
    }
}

BENCHMARK (filterPair);
BENCHMARK (bandSplitter);
// Each of these two lines registers two runs, one per argument value, and the argument is named
// "quality" in the report.
BENCHMARK (allpassChain)->ArgName ("quality")->Arg (0)->Arg (1);
BENCHMARK (modulatedDelayLine)->ArgName ("quality")->Arg (0)->Arg (1);
BENCHMARK (transientDetector);
BENCHMARK (correlationMeter);
BENCHMARK (correlationGuard);
BENCHMARK (sideEnvelope);
BENCHMARK (sideLimiter);
