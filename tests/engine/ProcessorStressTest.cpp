// Drives the processor the way hosts do, with hostile audio: sample rates from
// 22050 to 192000 Hz with prepareToPlay between them, a block size that changes
// every block (0 to 8192, sometimes above the announced maximum), every
// parameter automated every block, mono and stereo input layouts, and input
// with NaN, infinities, denormals and full-scale noise. The buffers refer to
// host memory with guard zones around each channel, as a host's would.

#include "engine/ParameterIDs.h"
#include "engine/VesperhazeAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#if defined (__has_feature)
 #if __has_feature (address_sanitizer)
  // Defined only when the compiler reports AddressSanitizer through __has_feature. Otherwise the
  // macro stays undefined, #if treats it as 0, and the poisoning calls compile away.
  #define VESPERHAZE_ASAN 1
 #endif
#endif

#if VESPERHAZE_ASAN
 #include <sanitizer/asan_interface.h>
#endif

namespace
{
    namespace id = ParameterIDs;

    // The largest block the host hands over, and so the length of each channel's usable region.
    constexpr int maxBlockSize = 8192;
    // Number of guard samples on each side of a channel's block.
    constexpr int guardSamples = 64;
    // Guards are compared by bytes, so any write that changes the bit pattern shows, whatever
    // float value it holds.
    constexpr float guardValue = -12345.678f;

    // Two channels of host memory with guard zones before and after the block
    // in each. The guards hold a marker value, so a write outside the block
    // shows; under AddressSanitizer they are also poisoned, so any access
    // outside the block is reported where it happens.
    class HostBuffer
    {
    public:
        // Each channel is sized for the largest block plus a guard zone on each side, and all of
        // it starts out holding the marker.
        HostBuffer()
        {
            for (auto& channel : memory)
                channel.assign (maxBlockSize + 2 * guardSamples, guardValue);
        }

        // The memory is unpoisoned so that the vectors can release it without the sanitizer
        // reporting an access.
        ~HostBuffer() { unpoison(); }

        // Marks and poisons everything around a block of numSamples.
        void startBlock (int numSamples)
        {
            // The previous block's poisoned zone may overlap this block's samples, so it must be
            // unpoisoned before the fills and before the processor writes there.
            unpoison();
            blockSize = numSamples;

            for (auto& channel : memory)
            {
                // The guards are refilled because a longer previous block left output in what is
                // now guard. For example, after a 512-sample block and then a 100-sample block,
                // samples 100 to 511 held output.
                std::fill (channel.begin(), channel.begin() + guardSamples, guardValue);
                std::fill (channel.begin() + guardSamples + numSamples, channel.end(), guardValue);
                poisonRegion (channel.data(), guardSamples);
                // The trailing zone runs from the block's end to the channel's end. With 8192
                // samples it is exactly guardSamples long. numSamples must not exceed
                // maxBlockSize.
                poisonRegion (channel.data() + guardSamples + numSamples, channel.size() - (size_t) (guardSamples + numSamples));
            }
        }

        // Points at the first sample of the block, just past the leading guard.
        float* data (int channel) { return memory[(size_t) channel].data() + guardSamples; }

        // The AudioBuffer refers to the channel memory rather than copying it, with the size set
        // by the last startBlock. So startBlock must come first, and the processor writes straight
        // into host memory.
        juce::AudioBuffer<float> view()
        {
            float* channels[] = { data (0), data (1) };
            return juce::AudioBuffer<float> (channels, 2, blockSize);
        }

        // Reading poisoned guards would itself be reported, so they are unpoisoned first. They
        // stay unpoisoned until the next startBlock.
        bool guardsIntact()
        {
            unpoison();

            for (auto& channel : memory)
                for (size_t i = 0; i < channel.size(); ++i)
                    if ((i < (size_t) guardSamples || i >= (size_t) (guardSamples + blockSize))
                        && std::memcmp (&channel[i], &guardValue, sizeof (float)) != 0)
                        return false;

            return true;
        }

    private:
        // The parameters are unused when the sanitizer is off, because the body is then empty.
        static void poisonRegion ([[maybe_unused]] float* start, [[maybe_unused]] size_t count)
        {
           #if VESPERHAZE_ASAN
            ASAN_POISON_MEMORY_REGION (start, count * sizeof (float));
           #endif
        }

        void unpoison()
        {
           #if VESPERHAZE_ASAN
            for (auto& channel : memory)
                ASAN_UNPOISON_MEMORY_REGION (channel.data(), channel.size() * sizeof (float));
           #endif
        }

        // There are always two channels: even a mono-input layout is processed through a
        // two-channel view.
        std::vector<float> memory[2];
        int blockSize = 0;
    };

    bool allFinite (const float* x, int n)
    {
        for (int i = 0; i < n; ++i)
            if (! std::isfinite (x[i]))
                return false;
        return true;
    }

    // Returns the parameter's atomic raw value in its own units, not the normalised value.
    float raw (VesperhazeAudioProcessor& p, const char* paramId)
    {
        return p.parameters.getRawParameterValue (paramId)->load();
    }

    // The order matters. The random pick takes values 0 through impulses, so nonFinite is only
    // chosen explicitly, and signalNames is indexed by this enum so it must keep the same order.
    enum class Signal { silence, fullScaleNoise, hotNoise, sine, denormals, fullScaleDc, impulses, nonFinite };
    const char* const signalNames[] = { "silence", "full-scale noise", "hot noise", "sine", "denormals", "DC", "impulses", "NaN/Inf" };

    class Host
    {
    public:
        explicit Host (std::uint32_t seed) : random (seed) {}

        // Every draw uses the same mt19937, so a fixed seed repeats a whole run. Changing the
        // number or order of draws changes every later value.
        bool chance (double p) { return std::bernoulli_distribution (p) (random); }
        int uniformInt (int low, int high) { return std::uniform_int_distribution<int> (low, high) (random); }
        float uniform (float low, float high) { return std::uniform_real_distribution<float> (low, high) (random); }

        double pickSampleRate()
        {
            static constexpr double rates[] = { 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000 };
            // One time in five the rate is any value in the range, such as 50123.4 Hz, rather than
            // a standard rate.
            if (chance (0.2))
                return std::uniform_real_distribution<double> (22050.0, 192000.0) (random);
            return rates[uniformInt (0, (int) std::size (rates) - 1)];
        }

        int pickAnnouncedBlockSize()
        {
            static constexpr int sizes[] = { 1, 32, 64, 128, 256, 441, 512, 1024, 2048, 4096, 8192 };
            return sizes[uniformInt (0, (int) std::size (sizes) - 1)];
        }

        // Mostly up to the announced size, sometimes beyond it, sometimes empty.
        int pickBlockSize (int announced)
        {
            // 5% of blocks are empty. 10% of the rest are any size up to maxBlockSize, possibly
            // above the announced size. All others fall between 1 and the announced size.
            if (chance (0.05))
                return 0;
            if (chance (0.1))
                return uniformInt (1, maxBlockSize);
            return uniformInt (1, announced);
        }

        // Moves every parameter, as host automation does. The switches that
        // silence most of the chain are on less often, and the amounts are often
        // exactly 0 so that tone protection engages and disengages.
        void automate (VesperhazeAudioProcessor& processor)
        {
            for (auto* parameter : processor.getParameters())
            {
                // This relies on every parameter of the processor being a RangedAudioParameter.
                const auto& paramId = static_cast<juce::RangedAudioParameter*> (parameter)->getParameterID();
                // The values are normalised 0..1. setValueNotifyingHost maps them into each
                // parameter's range.
                float value = uniform (0.0f, 1.0f);

                if (paramId == id::bypass)
                    value = chance (0.1) ? 1.0f : 0.0f;
                else if (paramId == id::resonanceBypass)
                    value = chance (0.15) ? 1.0f : 0.0f;
                else if ((paramId == id::resonanceAmount || paramId == id::harshnessAmount) && chance (0.4))
                    value = 0.0f;

                parameter->setValueNotifyingHost (value);
            }
        }

        void fill (float* x, int n, Signal signal)
        {
            // The frequency is in cycles per sample, relative to 48000 whatever the real rate. Its
            // top value, 20000 / 48000 = 0.417, stays below the 0.5 limit.
            const float frequency = uniform (20.0f, 20000.0f) / 48000.0f;

            for (int i = 0; i < n; ++i)
            {
                switch (signal)
                {
                    case Signal::silence:        x[i] = 0.0f; break;
                    case Signal::fullScaleNoise: x[i] = uniform (-1.0f, 1.0f); break;
                    case Signal::hotNoise:       x[i] = uniform (-16.0f, 16.0f); break;
                    case Signal::sine:           x[i] = std::sin (juce::MathConstants<float>::twoPi * frequency * (float) i); break;
                    // At most 1000 times the smallest subnormal, so every sample stays subnormal
                    // or zero.
                    case Signal::denormals:      x[i] = uniform (-1.0f, 1.0f) * std::numeric_limits<float>::denorm_min() * 1000.0f; break;
                    case Signal::fullScaleDc:    x[i] = 1.0f; break;
                    case Signal::impulses:       x[i] = chance (0.01) ? (chance (0.5) ? 1.0f : -1.0f) : 0.0f; break;
                    case Signal::nonFinite:
                    {
                        static constexpr float specials[] = { std::numeric_limits<float>::quiet_NaN(),
                                                              std::numeric_limits<float>::infinity(),
                                                              -std::numeric_limits<float>::infinity() };
                        // About 2% of samples are NaN or an infinity; the rest are ordinary
                        // full-scale noise.
                        x[i] = chance (0.02) ? specials[uniformInt (0, 2)] : uniform (-1.0f, 1.0f);
                        break;
                    }
                }
            }
        }

    private:
        std::mt19937 random;
    };

    // A failed ASSERT here only returns from this helper, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop the test.
    void setLayout (VesperhazeAudioProcessor& processor, bool monoInput)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (monoInput ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        ASSERT_TRUE (processor.setBusesLayout (layout));
        ASSERT_EQ (processor.getTotalNumInputChannels(), monoInput ? 1 : 2);
    }
}

// Invariants checked after every block: nothing written outside the block,
// output always finite, and the reported latency 0 while tone protection is
// disengaged and the transform size of the last preparation (1024 Live, 2048
// Studio) while engaged; a preparation engages it when the parameters say so.
TEST (ProcessorStress, HostLikeSessionsKeepTheInvariants)
{
    // A fixed seed makes a failing session reproducible.
    Host host (0x5eed1e55);
    // One processor serves all 128 sessions, so whatever state survives a re-layout, prepareToPlay
    // or releaseResources is exercised.
    VesperhazeAudioProcessor processor;
    HostBuffer memory;
    juce::MidiBuffer midi;

    for (int session = 0; session < 128; ++session)
    {
        const bool monoInput = host.chance (0.35);
        // The layout is set before prepareToPlay, as hosts do.
        ASSERT_NO_FATAL_FAILURE (setLayout (processor, monoInput));

        const double sampleRate = host.pickSampleRate();
        const int announced = host.pickAnnouncedBlockSize();
        // Parameters are automated before preparing, so the latency check reads the same values
        // the preparation saw.
        host.automate (processor);
        // The quality parameter's raw value is its choice index, 0 or 1, so above 0.5 means the
        // second choice and the larger transform.
        const int transformSize = raw (processor, id::quality) > 0.5f ? 2048 : 1024;
        // Re-reads the parameters on every call, so it reflects the latest automation.
        auto engagedByParameters = [&]
        {
            return raw (processor, id::resonanceBypass) <= 0.5f
                && (raw (processor, id::resonanceAmount) > 0.0f || raw (processor, id::harshnessAmount) > 0.0f);
        };
        processor.prepareToPlay (sampleRate, announced);
        bool engaged = engagedByParameters();
        ASSERT_EQ (processor.getLatencySamples(), engaged ? transformSize : 0);

        // In 30% of sessions, non-finite input may appear from the third block on, in about 30% of
        // those blocks.
        const bool hostile = host.chance (0.3);
        const int numBlocks = host.uniformInt (4, 24);

        for (int block = 0; block < numBlocks; ++block)
        {
            host.automate (processor);
            // Bypass is read after this block's automation and before processing, because that is
            // the value the processor sees.
            const bool bypassed = raw (processor, id::bypass) > 0.5f;

            const int n = host.pickBlockSize (announced);
            memory.startBlock (n);
            // Ordinary blocks pick only among silence through impulses.
            const auto signal = hostile && block >= 2 && host.chance (0.3) ? Signal::nonFinite
                                                                          : (Signal) host.uniformInt (0, (int) Signal::impulses);
            host.fill (memory.data (0), n, signal);

            // A mono input's second channel holds what the host left there:
            // the last output, or garbage.
            if (! monoInput)
                host.fill (memory.data (1), n, signal);
            else if (host.chance (0.5))
                std::fill (memory.data (1), memory.data (1) + n, std::numeric_limits<float>::quiet_NaN());

            auto buffer = memory.view();
            processor.processBlock (buffer, midi);

            // While bypassed, engaged keeps the last processed block's state, so bypass must leave
            // engagement and latency unchanged.
            if (! bypassed)
                engaged = engagedByParameters();

            // Built only for failure messages: everything needed to identify and reproduce the
            // block.
            const auto context = ::testing::Message() << "session " << session << ", block " << block << ": "
                                                      << sampleRate << " Hz, " << n << " of " << announced << " samples, "
                                                      << (monoInput ? "mono" : "stereo") << ", " << signalNames[(int) signal]
                                                      << (bypassed ? ", bypassed" : "") << (engaged ? ", engaged" : "");

            // Each ASSERT ends the test at the first broken invariant, so the message describes
            // the first failing block.
            ASSERT_TRUE (memory.guardsIntact()) << context;
            ASSERT_EQ (processor.getLatencySamples(), engaged ? transformSize : 0) << context;
            // suppressorActive is compared with the state derived from the parameters, through its
            // atomic load.
            ASSERT_EQ (processor.suppressorActive.load(), engaged) << context;

            ASSERT_TRUE (allFinite (memory.data (0), n) && allFinite (memory.data (1), n)) << context;
        }

        // Sometimes the next session's preparation follows a releaseResources call.
        if (host.chance (0.2))
            processor.releaseResources();
    }
}

// A NaN or infinity in the input plays as silence: the output is exactly that
// of the same input with those samples at 0, and stays finite, whatever the
// engines, the layout and bypass.
TEST (ProcessorStress, NonFiniteInputPlaysAsSilence)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();

    // The cases set the resonance and harshness amounts, the delta monitor, the widener mode,
    // studio quality, mono input and a bypass spell. bad is the non-finite value written into the
    // poisoned samples.
    struct Case { const char* what; float resonance, harshness; bool delta, adaptive, studio, mono, bypassMidway; float bad; };
    const Case cases[] = {
        { "widener, Legacy",              0.0f, 0.0f, false, false, false, false, false, nan },
        { "widener, Adaptive Side V2",    0.0f, 0.0f, false, true,  true,  false, false, inf },
        { "tone protection, Live",        0.6f, 0.0f, false, false, false, false, false, nan },
        { "tone protection, Studio",      0.0f, 0.7f, false, true,  true,  false, false, -inf },
        { "delta monitor",                0.5f, 0.5f, true,  false, false, false, false, nan },
        { "mono input, widener",          0.0f, 0.0f, false, true,  false, true,  false, inf },
        { "mono input, tone protection",  0.4f, 0.4f, true,  false, true,  true,  false, nan },
        { "bypassed with latency",        0.6f, 0.0f, false, false, false, false, true,  -inf },
    };

    for (const auto& c : cases)
    {
        // Two processors with identical settings: poisoned gets the NaN or infinity, and clean
        // gets the same input with those samples set to 0.
        VesperhazeAudioProcessor poisoned, clean;
        for (auto* processor : { &poisoned, &clean })
        {
            ASSERT_NO_FATAL_FAILURE (setLayout (*processor, c.mono));
            auto set = [&] (const char* paramId, float value)
            {
                auto* parameter = processor->parameters.getParameter (paramId);
                // Converts the raw value into the normalised form that setValueNotifyingHost
                // expects.
                parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
            };
            set (id::width, 0.8f);
            set (id::resonanceAmount, c.resonance);
            set (id::harshnessAmount, c.harshness);
            set (id::resonanceDeltaMonitor, c.delta ? 1.0f : 0.0f);
            set (id::widenerMode, c.adaptive ? 1.0f : 0.0f);
            set (id::quality, c.studio ? 1.0f : 0.0f);
            // Both processors are prepared identically, so their outputs can be compared bit for
            // bit.
            processor->prepareToPlay (48000.0, 512);
        }

        // One fixed-seed host fills the input once per block, and the clean processor gets a copy
        // of it, so both see the same noise.
        Host host (7);
        HostBuffer memory;
        juce::MidiBuffer midi;

        for (int block = 0; block < 40; ++block)
        {
            // In the bypass cases, blocks 10 to 19 run bypassed and processing then resumes.
            const bool bypassed = c.bypassMidway && block >= 10 && block < 20;
            for (auto* processor : { &poisoned, &clean })
                processor->getBypassParameter()->setValueNotifyingHost (bypassed ? 1.0f : 0.0f);

            memory.startBlock (512);
            host.fill (memory.data (0), 512, Signal::fullScaleNoise);
            host.fill (memory.data (1), 512, Signal::fullScaleNoise);
            // Copies the noise before poisoning, so the clean input differs only where poison
            // writes zeros.
            std::vector<float> zeroed[2] = { { memory.data (0), memory.data (0) + 512 }, { memory.data (1), memory.data (1) + 512 } };

            // A lone sample, a burst in each channel, a whole block, and with a
            // mono input the second channel's garbage.
            auto poison = [&] (int channel, int from, int count)
            {
                for (int i = from; i < from + count; ++i)
                {
                    // The bad samples cycle by index through bad, NaN and -bad. For example, index
                    // 100 gives 100 % 3 = 1, which is NaN.
                    memory.data (channel)[i] = i % 3 == 0 ? c.bad : (i % 3 == 1 ? nan : -c.bad);
                    zeroed[channel][(size_t) i] = 0.0f;
                }
            };
            if (block == 3)  poison (0, 100, 1);
            // With a mono input, channel 1 is overwritten with NaN below, so the burst goes into
            // channel 0 instead.
            if (block == 12) poison (c.mono ? 0 : 1, 7, 200);
            if (block == 25) { poison (0, 0, 512); poison (1, 0, 512); }
            // The clean copy keeps noise in channel 1. Equal outputs therefore also show that a
            // mono layout ignores whatever the second input channel holds.
            if (c.mono)
                std::fill (memory.data (1), memory.data (1) + 512, nan);

            auto buffer = memory.view();
            poisoned.processBlock (buffer, midi);

            float* cleanChannels[] = { zeroed[0].data(), zeroed[1].data() };
            juce::AudioBuffer<float> cleanBuffer (cleanChannels, 2, 512);
            clean.processBlock (cleanBuffer, midi);

            ASSERT_TRUE (memory.guardsIntact()) << c.what << ", block " << block;
            for (int ch = 0; ch < 2; ++ch)
            {
                ASSERT_TRUE (allFinite (memory.data (ch), 512)) << c.what << ", block " << block;
                // Exact byte equality rather than a tolerance, so the output must match that of
                // silence-for-poison input to the last bit.
                ASSERT_EQ (std::memcmp (memory.data (ch), zeroed[ch].data(), 512 * sizeof (float)), 0)
                    << c.what << ", block " << block << ", channel " << ch;
            }
        }
    }
}
