#include "bench/BenchSignal.h"

#include "engine/MacroMappings.h"
#include "engine/tone/ResonanceSuppressor.h"
#include "engine/tone/StftEngine.h"

#include <cmath>
#include <complex>
#include <vector>

// One transform frame of one channel. Argument: studio (0: 1024-point frames
// every 256 samples, 1: 2048 every 512). The real-time factor counts the hop
// the frame stands for, for one channel.
namespace
{
    constexpr double sampleRate = 48000.0;

    int orderOf (benchmark::State& state) { return state.range (0) != 0 ? 11 : 10; }
    int hopOf (benchmark::State& state) { return state.range (0) != 0 ? 512 : 256; }

    SuppressorSettings heavySettings()
    {
        // As the macros set them for resonance 0.7 and harshness 0.5.
        const auto m = mapResonanceAmount (0.7f);
        const auto h = mapHarshnessAmount (0.5f);
        SuppressorSettings s;
        s.resonanceAmount = 0.7f;
        s.resonanceSensitivity = m.sensitivity;
        s.resonanceSharpness = m.sharpness;
        s.resonanceAttackMs = m.attackMs;
        s.resonanceReleaseMs = m.releaseMs;
        s.resonanceMaxReductionDb = m.maxReductionDb;
        s.harshnessAmount = 0.5f;
        s.harshnessSensitivity = h.sensitivity;
        s.harshnessMaxReductionDb = h.maxReductionDb;
        s.harshnessLowHz = h.lowHz;
        s.harshnessHighHz = h.highHz;
        return s;
    }

    // The non-negative-frequency bins of the programme's frame at about 1 s.
    std::vector<std::complex<float>> programmeSpectrum (int order, int hop)
    {
        const auto programme = bench::makeProgramme (sampleRate, 48000);
        StftEngine engine;
        engine.prepare (order, hop);
        std::vector<std::complex<float>> spectrum;
        std::vector<float> out ((size_t) programme.getNumSamples());

        engine.process (programme.getReadPointer (0), out.data(), programme.getNumSamples(),
                        [&] (std::complex<float>* bins, int numBins) { spectrum.assign (bins, bins + numBins); });
        return spectrum;
    }

    // The FFT floor: windowing, forward and inverse transform, overlap-add.
    void stftFrameIdentity (benchmark::State& state)
    {
        const int hop = hopOf (state);
        StftEngine engine;
        engine.prepare (orderOf (state), hop);
        const auto programme = bench::makeProgramme (sampleRate, hop);
        std::vector<float> out ((size_t) hop);

        for (auto _ : state)
        {
            engine.process (programme.getReadPointer (0), out.data(), hop, [] (std::complex<float>*, int) {});
            benchmark::DoNotOptimize (out.data());
        }

        bench::reportRealTimeFactor (state, hop, sampleRate);
    }

    // A whole suppressor frame of one channel: the transforms and processFrame.
    void suppressorFrame (benchmark::State& state)
    {
        const int hop = hopOf (state);
        ResonanceSuppressor suppressor;
        suppressor.prepare (sampleRate, state.range (0) != 0);
        suppressor.setSettings (heavySettings());

        const int length = 48000 / hop * hop;
        const auto programme = bench::makeProgramme (sampleRate, length);
        juce::AudioBuffer<float> block (1, hop);
        int position = 0;

        for (auto _ : state)
        {
            block.copyFrom (0, 0, programme, 0, position, hop);
            suppressor.processChannels (block);
            position = (position + hop) % length;
            benchmark::DoNotOptimize (block.getReadPointer (0));
        }

        bench::reportRealTimeFactor (state, hop, sampleRate);
    }

    // The per-bin part alone: processFrame on a fixed programme spectrum.
    void suppressorPerBin (benchmark::State& state)
    {
        const int hop = hopOf (state);
        ResonanceSuppressor suppressor;
        suppressor.prepare (sampleRate, state.range (0) != 0);
        suppressor.setSettings (heavySettings());

        const auto spectrum = programmeSpectrum (orderOf (state), hop);
        auto bins = spectrum;

        for (auto _ : state)
        {
            std::copy (spectrum.begin(), spectrum.end(), bins.begin());
            suppressor.processFrame (suppressor.channels[0], bins.data(), (int) bins.size());
            benchmark::DoNotOptimize (bins.data());
        }

        bench::reportRealTimeFactor (state, hop, sampleRate);
        state.counters["bins"] = (double) spectrum.size();
    }

    // The floor of the per-bin part: the library calls its arithmetic needs per
    // bin (hypotf, log10f, powf for the gain, logf for the band index), nothing else.
    void perBinCallFloor (benchmark::State& state)
    {
        const int hop = hopOf (state);
        const auto spectrum = programmeSpectrum (orderOf (state), hop);
        const int numBins = (int) spectrum.size();

        for (auto _ : state)
        {
            float sum = 0.0f;

            for (int i = 1; i < numBins - 1; ++i)
            {
                const float mag = hypotf (spectrum[(size_t) i].real(), spectrum[(size_t) i].imag());
                const float db = log10f (mag + 1e-9f);
                const float gain = powf (10.0f, db * -0.05f);
                sum += gain + logf ((float) i * 0.01f + 1.0f);
            }

            benchmark::DoNotOptimize (sum);
        }

        bench::reportRealTimeFactor (state, hop, sampleRate);
    }
}

BENCHMARK (stftFrameIdentity)->ArgName ("studio")->Arg (0)->Arg (1);
BENCHMARK (suppressorFrame)->ArgName ("studio")->Arg (0)->Arg (1);
BENCHMARK (suppressorPerBin)->ArgName ("studio")->Arg (0)->Arg (1);
BENCHMARK (perBinCallFloor)->ArgName ("studio")->Arg (0)->Arg (1);
