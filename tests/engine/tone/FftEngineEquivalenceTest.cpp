#include "engine/ParameterIDs.h"
#include "engine/VesperhazeAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

// juce::dsp::FFT runs on FFTW or on JUCE's own engine, chosen at build time
// (VESPERHAZE_USE_FFTW). The two differ only by float rounding. This test
// plays a fixed tone-protection signal through the processor and compares the
// output with a reference made once by a build on JUCE's engine, so every
// build, on either engine, must agree with it within 1e-5.
//
// To remake the reference, configure with -DVESPERHAZE_USE_FFTW=OFF, build
// and run this test with VESPERHAZE_WRITE_FFT_REFERENCE=1 in the environment.
namespace
{
    namespace id = ParameterIDs;

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int totalSamples = 32 * blockSize; // 8 Studio transform lengths
    constexpr int keptSamples = 3 * blockSize;   // the last ones, well past the latency
    constexpr float tolerance = 1e-5f;

    struct Configuration
    {
        const char* name;
        float studio;
        float mode;
        float delta;
    };

    const Configuration configurations[] = {
        { "Live, Legacy, delta monitor", 0.0f, 0.0f, 1.0f },
        { "Studio, Adaptive Side V2", 1.0f, 1.0f, 0.0f },
    };

    void setRaw (VesperhazeAudioProcessor& p, const char* paramId, float raw)
    {
        auto* param = p.parameters.getParameter (paramId);
        param->setValueNotifyingHost (param->convertTo0to1 (raw));
    }

    // Deterministic stereo input: steady partials (resonances for the
    // suppressor), a bright partial in the harshness range and a
    // pseudo-random noise floor from a fixed linear congruential sequence.
    float inputSample (int channel, int i)
    {
        static std::vector<float> noise = []
        {
            std::vector<float> v (2 * (size_t) totalSamples);
            unsigned state = 12345u;

            for (auto& x : v)
            {
                state = state * 1664525u + 1013904223u;
                x = (float) (state >> 8) / 16777216.0f * 2.0f - 1.0f;
            }

            return v;
        }();

        const double t = (double) i / sampleRate;
        const double tone = 0.2 * std::sin (2.0 * juce::MathConstants<double>::pi * 660.0 * t)
                          + 0.1 * std::sin (2.0 * juce::MathConstants<double>::pi * (channel == 0 ? 2900.0 : 3100.0) * t)
                          + 0.05 * std::sin (2.0 * juce::MathConstants<double>::pi * 9000.0 * t);
        return (float) tone + 0.05f * noise[(size_t) (2 * i + channel)];
    }

    // The last keptSamples of each channel, channel 0 first.
    std::vector<float> render (const Configuration& c)
    {
        VesperhazeAudioProcessor p;
        setRaw (p, id::width, 0.8f);
        setRaw (p, id::widenerMode, c.mode);
        setRaw (p, id::quality, c.studio);
        setRaw (p, id::resonanceAmount, 0.8f);
        setRaw (p, id::harshnessAmount, 0.6f);
        setRaw (p, id::resonanceDeltaMonitor, c.delta);
        p.prepareToPlay (sampleRate, blockSize);

        std::vector<float> kept (2 * (size_t) keptSamples);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (int start = 0; start < totalSamples; start += blockSize)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (ch, i, inputSample (ch, start + i));

            p.processBlock (buffer, midi);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    if (const int k = start + i - (totalSamples - keptSamples); k >= 0)
                        kept[(size_t) (ch * keptSamples + k)] = buffer.getSample (ch, i);
        }

        return kept;
    }

    // The reference lives in tests/data, two folders above this file. The path
    // of this file is absolute, or relative to the build folder, which holds
    // the test binary.
    juce::File referenceFile()
    {
        const juce::String here (__FILE__);
        const auto source = juce::File::isAbsolutePath (here)
                                ? juce::File (here)
                                : juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                                      .getParentDirectory().getChildFile (here);
        return source.getParentDirectory().getParentDirectory().getParentDirectory().getChildFile ("data/fft-engine-reference.f32");
    }
}

TEST (FftEngineEquivalence, ToneProtectionOutputMatchesTheBuiltInEngineReference)
{
    std::vector<float> output;

    for (const auto& c : configurations)
    {
        const auto kept = render (c);
        output.insert (output.end(), kept.begin(), kept.end());
    }

    const auto file = referenceFile();

    if (std::getenv ("VESPERHAZE_WRITE_FFT_REFERENCE") != nullptr)
    {
        ASSERT_TRUE (file.replaceWithData (output.data(), output.size() * sizeof (float)));
        GTEST_SKIP() << "wrote " << file.getFullPathName();
    }

    juce::MemoryBlock data;
    ASSERT_TRUE (file.loadFileAsData (data)) << file.getFullPathName();
    ASSERT_EQ (data.getSize(), output.size() * sizeof (float));

    // Stored as the machine's float layout (little-endian on every platform we build).
    const auto* reference = static_cast<const float*> (data.getData());
    const size_t perConfiguration = 2 * (size_t) keptSamples;
    float largestLevel = 0.0f;

    for (size_t i = 0; i < output.size(); ++i)
    {
        const auto& c = configurations[i / perConfiguration];
        ASSERT_NEAR (output[i], reference[i], tolerance) << c.name << ", sample " << i % perConfiguration;
        largestLevel = std::max (largestLevel, std::abs (reference[i]));
    }

    // The comparison ran on audible output, not on silence.
    EXPECT_GT (largestLevel, 0.05f);
}
