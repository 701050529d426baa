/*
 * Tests processBlock and prepareToPlay. It covers bit-exact bypass, bypass that keeps the
 * tone-protection latency, and catching up when bypass ends. It also covers mono-to-stereo
 * routing, when latency is reported to the host, the delta monitor, how deep a resonance is cut,
 * and whether steady-state blocks allocate. Helpers build noise buffers, compare buffers bitwise,
 * measure one frequency by a single-bin DFT and count latency reports. Sessions are split into
 * odd-sized blocks that break exactly at bypass edges. Every test sets its parameters, prepares,
 * then feeds blocks in order, so parameter changes take effect at the next block.
 */
#include "engine/MacroMappings.h"
#include "engine/ParameterIDs.h"
#include "engine/VesperhazeAudioProcessor.h"
#include "tests/helpers/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
    namespace id = ParameterIDs;

    void setRaw (VesperhazeAudioProcessor& p, const char* paramId, float raw)
    {
        auto* param = p.parameters.getParameter (paramId);
        param->setValueNotifyingHost (param->convertTo0to1 (raw));
    }

    juce::AudioBuffer<float> noise (int channels, int samples, juce::Random& random, float level = 0.5f)
    {
        // Each sample is uniform in [-level, level), and the seeded Random makes each run repeat
        // the same buffer.
        juce::AudioBuffer<float> b (channels, samples);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < samples; ++i)
                b.setSample (ch, i, level * (2.0f * random.nextFloat() - 1.0f));
        return b;
    }

    bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
            return false;
        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * (size_t) a.getNumSamples()) != 0)
                return false;
        return true;
    }

    void setMonoInput (VesperhazeAudioProcessor& p)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::mono());
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        ASSERT_TRUE (p.setBusesLayout (layout));
    }

    // Level of one frequency in a signal (single-bin DFT).
    double toneLevel (const float* x, int n, double frequency, double sampleRate)
    {
        double re = 0, im = 0;
        for (int i = 0; i < n; ++i)
        {
            const double phase = juce::MathConstants<double>::twoPi * frequency * i / sampleRate;
            re += x[i] * std::cos (phase);
            im += x[i] * std::sin (phase);
        }
        // For a sinusoid spanning whole cycles this gives its peak amplitude. A tone of peak 0.5
        // at 1500 Hz over 48000 samples at 48 kHz returns about 0.5.
        return 2.0 * std::sqrt (re * re + im * im) / n;
    }

    // Counts the latency changes the processor reports to its host.
    struct LatencyReports : juce::AudioProcessorListener
    {
        // The listener registers on construction and unregisters on destruction, so it must not
        // outlive the processor.
        explicit LatencyReports (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
        ~LatencyReports() override { processor.removeListener (this); }

        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            // Only changes flagged as latency changes are counted; other change notifications are
            // ignored.
            if (details.latencyChanged)
                ++count;
        }

        juce::AudioProcessor& processor;
        int count = 0;
    };

    struct Block
    {
        explicit Block (VesperhazeAudioProcessor& processor) : p (processor) {}

        VesperhazeAudioProcessor& p;
        // The same empty MIDI buffer is passed to every call.
        juce::MidiBuffer midi;

        void operator() (juce::AudioBuffer<float>& buffer) { p.processBlock (buffer, midi); }
    };
}

// Without latency, bypass is bit-transparent and neither engine runs.
TEST (ProcessorBlock, BypassWithoutLatencyLeavesTheBufferExactly)
{
    VesperhazeAudioProcessor p;
    // Width and resonance amount are non-neutral, but resonanceBypass is on, so nothing engages
    // and latency stays 0.
    setRaw (p, id::bypass, 1.0f);
    setRaw (p, id::width, 0.8f);
    setRaw (p, id::resonanceAmount, 0.8f);
    setRaw (p, id::resonanceBypass, 1.0f);
    p.prepareToPlay (48000.0, 512);

    juce::Random random (1);
    Block run { p };
    for (int block = 0; block < 4; ++block)
    {
        auto buffer = noise (2, 512, random);
        const auto input = buffer;
        run (buffer);
        EXPECT_TRUE (identical (buffer, input));
    }
    EXPECT_FALSE (p.suppressorActive.load());
    EXPECT_EQ (p.getLatencySamples(), 0);
}

// While tone protection holds a latency, a bypassed block plays the input of
// exactly that many samples ago, from the first bypassed sample on, so
// toggling bypass never moves the track in time and leaves no gap.
TEST (ProcessorBlock, BypassKeepsTheLatency)
{
    for (bool studio : { false, true })
    {
        VesperhazeAudioProcessor p;
        setRaw (p, id::width, 0.6f);
        setRaw (p, id::resonanceAmount, 0.5f);
        setRaw (p, id::quality, studio ? 1.0f : 0.0f);
        // Width and resonance engage tone protection at prepare, at 1024 samples in Live and 2048
        // in Studio. The prepared block size of 300 is exceeded by several steps.
        p.prepareToPlay (44100.0, 300);
        const int latency = studio ? 2048 : 1024;
        ASSERT_EQ (p.getLatencySamples(), latency);

        struct Step { int size; bool bypassed; };
        // The steps mix tiny blocks, blocks larger than the latency (2500, 4096) and bypass
        // stretches shorter than the latency, such as 13 and 300.
        const Step steps[] = { { 300, false }, { 77, false }, { 2500, false }, { 300, true }, { 1, true }, { 2500, true },
                               { 300, false }, { 300, false }, { 1000, false }, { 13, true }, { 300, true }, { 300, false },
                               { 4096, true }, { 300, false } };

        juce::Random random (9);
        std::vector<float> dry[2], wet[2];
        Block run { p };

        for (const auto& step : steps)
        {
            setRaw (p, id::bypass, step.bypassed ? 1.0f : 0.0f);
            auto buffer = noise (2, step.size, random);
            const int position = (int) dry[0].size();
            for (int ch = 0; ch < 2; ++ch)
                dry[ch].insert (dry[ch].end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + step.size);

            run (buffer);
            for (int ch = 0; ch < 2; ++ch)
                wet[ch].insert (wet[ch].end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + step.size);

            if (step.bypassed)
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < step.size; ++i)
                    {
                        // A bypassed sample must be the dry input one latency earlier, or zero
                        // before the stream began. In Live the first bypassed block starts at
                        // 2877, so its first sample must equal dry sample 1853.
                        const int t = position + i - latency;
                        ASSERT_EQ (buffer.getSample (ch, i), t >= 0 ? dry[ch][(size_t) t] : 0.0f)
                            << "studio " << studio << " channel " << ch << " sample " << position + i;
                    }
            EXPECT_EQ (p.getLatencySamples(), latency);
        }

        // No dropout on either side of a switch: every stretch of 64 samples
        // after the first latency carries signal.
        for (int ch = 0; ch < 2; ++ch)
            for (size_t start = (size_t) latency; start + 64 <= wet[ch].size(); start += 64)
            {
                float peak = 0.0f;
                for (size_t i = start; i < start + 64; ++i)
                    peak = std::max (peak, std::abs (wet[ch][i]));
                ASSERT_GT (peak, 0.05f) << "studio " << studio << " channel " << ch << " sample " << start;
            }
    }
}

namespace
{
    // A session of blocks in a cycle of odd sizes, split exactly where bypass
    // goes on and off, so the stretch of bypass has the length a case asks for.
    struct BypassSession
    {
        int bypassOn = 0, bypassOff = 0, length = 0;

        template <typename BlockFunction>
        void run (BlockFunction&& block) const
        {
            const int cycle[] = { 333, 77, 1, 129, 257, 500 };
            int step = 0;

            for (int start = 0; start < length;)
            {
                // A block never straddles a bypass edge. With bypassOn 1000, blocks start at 0,
                // 333, 410, 411, 540 and 797; the 500 block at 797 is cut to 203, and the next
                // starts at 1000 with 333.
                int size = juce::jmin (cycle[step++ % 6], length - start);
                for (const int edge : { bypassOn, bypassOff })
                    if (start < edge && edge < start + size)
                        size = edge - start;

                // A block counts as bypassed when it starts inside [bypassOn, bypassOff); edges
                // equal to 0 or each other add no split.
                block (start, size, start >= bypassOn && start < bypassOff);
                start += size;
            }
        }
    };

    double rms (const std::vector<float>& x, int start, int count)
    {
        double sum = 0.0;
        for (int i = start; i < start + count; ++i)
            sum += (double) x[(size_t) i] * x[(size_t) i];
        // count must be positive and the range must lie inside x.
        return std::sqrt (sum / count);
    }
}

// A tone that stops is not heard again when bypass goes off after it: the
// transform, held still while bypassed, first takes the true last latency of
// input, so the first samples after bypass are the silence that came in, not
// what the transform held from before the bypass.
TEST (ProcessorBlock, LeavingBypassPlaysThePresentInput)
{
    constexpr double sampleRate = 48000.0;
    constexpr int toneEnd = 48000;   // a 440 Hz tone at peak 0.5 for one second, then silence

    // The short stretches start a quarter latency after the tone and last 7/8 of a latency.
    struct Case { const char* what; bool studio; int bypassOn, bypassOff; };
    const Case cases[] = {
        { "Live, 1.5 s of bypass",                   false, 24000,          96000 },
        { "Studio, 1.5 s of bypass",                 true,  24000,          96000 },
        { "Live, bypass shorter than the latency",   false, toneEnd + 256,  toneEnd + 256 + 896 },
        { "Studio, bypass shorter than the latency", true,  toneEnd + 512,  toneEnd + 512 + 1792 },
    };

    for (const auto& c : cases)
    {
        VesperhazeAudioProcessor p;
        setRaw (p, id::resonanceAmount, 0.5f);
        setRaw (p, id::quality, c.studio ? 1.0f : 0.0f);
        p.prepareToPlay (sampleRate, 512);
        const int latency = p.getLatencySamples();
        ASSERT_EQ (latency, c.studio ? 2048 : 1024);
        // Each case needs silent input for the whole latency before bypass ends; otherwise the
        // output expected after bypass would not be silence.
        ASSERT_GE (c.bypassOff - latency, toneEnd) << "the input is silent for a latency before bypass goes off";

        std::vector<float> out[2];
        Block run { p };
        BypassSession { c.bypassOn, c.bypassOff, c.bypassOff + 2 * latency }.run ([&] (int start, int size, bool bypassed)
        {
            setRaw (p, id::bypass, bypassed ? 1.0f : 0.0f);
            juce::AudioBuffer<float> buffer (2, size);
            for (int i = 0; i < size; ++i)
            {
                const int t = start + i;
                const float x = t < toneEnd ? 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 440.0 * t / sampleRate) : 0.0f;
                buffer.setSample (0, i, x);
                buffer.setSample (1, i, x);
            }
            run (buffer);
            for (int ch = 0; ch < 2; ++ch)
                out[ch].insert (out[ch].end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + size);
        });

        for (int ch = 0; ch < 2; ++ch)
        {
            // The window ends a latency before the tone stops and lies inside the tone in every
            // case. A 0.5-peak sine has RMS of about 0.35, well above 0.2.
            EXPECT_GT (rms (out[ch], toneEnd - latency - 4800, 4800), 0.2) << c.what << ": the tone plays before";
            // For one latency after bypass ends, the correct output is the silence that came in;
            // leftover tone from before bypass would push RMS past 0.02.
            EXPECT_LT (rms (out[ch], c.bypassOff, latency), 0.02) << c.what << ", channel " << ch;
        }
    }
}

// The catch-up is exactly the transform fed the ring's contents: a second
// suppressor that takes the input up to bypass, then the last latency of input
// before bypass went off, then the input from there on, gives sample for
// sample what the processor gives after bypass (width 0 leaves the widener out).
TEST (ProcessorBlock, LeavingBypassFeedsTheTransformTheLastLatencyOfInput)
{
    struct Case { bool studio; int bypassLength; };
    // Bypass is shorter than the latency in the first Live case and the first Studio case, so the
    // caught-up input there includes samples from before bypass.
    const Case cases[] = { { false, 700 }, { false, 5000 }, { true, 1500 }, { true, 9000 } };

    for (const auto& c : cases)
    {
        const auto context = ::testing::Message() << "studio " << c.studio << ", bypass of " << c.bypassLength << " samples";
        VesperhazeAudioProcessor p;
        // Width 0 takes the widener out of the path, so the output is the suppressor's alone and
        // can match the reference exactly.
        setRaw (p, id::width, 0.0f);
        setRaw (p, id::resonanceAmount, 0.7f);
        setRaw (p, id::harshnessAmount, 0.4f);
        setRaw (p, id::quality, c.studio ? 1.0f : 0.0f);
        p.prepareToPlay (44100.0, 512);
        const int latency = p.getLatencySamples();
        const int bypassOn = 6000, bypassOff = bypassOn + c.bypassLength;

        juce::Random random (11);
        std::vector<float> in[2], out[2];
        Block run { p };
        BypassSession { bypassOn, bypassOff, bypassOff + 3 * latency }.run ([&] (int start, int size, bool bypassed)
        {
            setRaw (p, id::bypass, bypassed ? 1.0f : 0.0f);
            auto buffer = noise (2, size, random, 0.2f);
            for (int i = 0; i < size; ++i)
                buffer.addSample (0, i, 0.6f * std::sin (0.09f * float (start + i)));
            for (int ch = 0; ch < 2; ++ch)
                in[ch].insert (in[ch].end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + size);
            run (buffer);
            for (int ch = 0; ch < 2; ++ch)
                out[ch].insert (out[ch].end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + size);
        });

        ResonanceSuppressor reference;
        reference.prepare (44100.0, c.studio);
        // The settings are read from the processor's parameters after the session. Those
        // parameters were unchanged apart from bypass, so the reference runs with the same
        // settings.
        reference.setSettings (makeSuppressorSettings (p.parameters, rawParameterValue (p.parameters, id::resonanceAmount),
                                                       rawParameterValue (p.parameters, id::harshnessAmount)));
        const auto feed = [&] (int from, int to)
        {
            juce::AudioBuffer<float> part (2, to - from);
            for (int ch = 0; ch < 2; ++ch)
                part.copyFrom (ch, 0, in[ch].data() + from, to - from);
            reference.processChannels (part);
            return part;
        };

        const auto before = feed (0, bypassOn);
        // This output is thrown away. Feeding it only brings the reference's state to what the
        // processor holds when bypass goes off.
        feed (bypassOff - latency, bypassOff);
        const auto after = feed (bypassOff, (int) in[0].size());

        for (int ch = 0; ch < 2; ++ch)
        {
            for (int i = 0; i < bypassOn; ++i)
                ASSERT_EQ (out[ch][(size_t) i], before.getSample (ch, i)) << context << ", channel " << ch << ", sample " << i;

            for (int i = 0; i < after.getNumSamples(); ++i)
                ASSERT_EQ (out[ch][(size_t) (bypassOff + i)], after.getSample (ch, i))
                    << context << ", channel " << ch << ", sample " << bypassOff + i;
        }
    }
}

TEST (ProcessorBlock, MonoInputAtZeroWidthReachesBothOutputsExactly)
{
    VesperhazeAudioProcessor p;
    setMonoInput (p);
    setRaw (p, id::width, 0.0f);
    p.prepareToPlay (44100.0, 256);

    juce::Random random (2);
    Block run { p };
    // The block sizes include 13 and 0, so a short block and an empty block must also mirror
    // exactly.
    for (int size : { 256, 13, 0, 256 })
    {
        auto buffer = noise (2, size, random);
        const auto input = buffer;
        run (buffer);
        for (int i = 0; i < size; ++i)
        {
            ASSERT_EQ (buffer.getSample (0, i), input.getSample (0, i));
            // Only input channel 0 counts; the noise in buffer channel 1 must be replaced by a
            // copy of channel 0.
            ASSERT_EQ (buffer.getSample (1, i), input.getSample (0, i));
        }
    }
}

TEST (ProcessorBlock, BypassedMonoInputIsMirrored)
{
    VesperhazeAudioProcessor p;
    setMonoInput (p);
    setRaw (p, id::bypass, 1.0f);
    p.prepareToPlay (48000.0, 128);

    juce::Random random (3);
    auto buffer = noise (2, 128, random);
    const auto input = buffer;
    // Bypass must still copy the single input channel to both outputs.
    Block { p } (buffer);
    for (int i = 0; i < 128; ++i)
    {
        EXPECT_EQ (buffer.getSample (0, i), input.getSample (0, i));
        EXPECT_EQ (buffer.getSample (1, i), input.getSample (0, i));
    }
}

// Each switch of tone protection resets it and reports the latency once;
// blocks in between report nothing.
TEST (ProcessorBlock, EngagementSwitchesLatency)
{
    VesperhazeAudioProcessor p;
    LatencyReports reports { p };
    // No amounts are set yet, so prepare does not engage and nothing is reported.
    p.prepareToPlay (48000.0, 256);
    juce::Random random (4);
    Block run { p };
    auto block = [&] { auto b = noise (2, 256, random); run (b); };

    block();
    EXPECT_FALSE (p.suppressorActive.load());
    EXPECT_EQ (p.getLatencySamples(), 0);
    EXPECT_EQ (reports.count, 0);

    setRaw (p, id::resonanceAmount, 0.3f);
    // Engagement happens in the next block, at the transform size fixed at prepare (Live, 1024).
    // That is the first latency report.
    block();
    EXPECT_TRUE (p.suppressorActive.load());
    EXPECT_EQ (p.getLatencySamples(), 1024);
    block();
    EXPECT_EQ (reports.count, 1);

    // Quality follows the transform size only at prepare.
    setRaw (p, id::quality, 1.0f);
    block();
    EXPECT_EQ (p.getLatencySamples(), 1024);

    // Turning resonanceBypass on disengages at the next block and reports latency 0, the second
    // report.
    setRaw (p, id::resonanceBypass, 1.0f);
    block();
    EXPECT_FALSE (p.suppressorActive.load());
    EXPECT_EQ (p.getLatencySamples(), 0);
    EXPECT_EQ (reports.count, 2);

    setRaw (p, id::resonanceBypass, 0.0f);
    setRaw (p, id::resonanceAmount, 0.0f);
    // Harshness alone engages again at 1024, the third report.
    setRaw (p, id::harshnessAmount, 0.2f);
    block();
    EXPECT_EQ (p.getLatencySamples(), 1024);

    // Bypass keeps the state and the latency as they were.
    setRaw (p, id::bypass, 1.0f);
    // While bypassed, dropping harshness to 0 changes nothing. When bypass ends, the processor
    // disengages and reports 0, the fourth report.
    setRaw (p, id::harshnessAmount, 0.0f);
    block();
    EXPECT_TRUE (p.suppressorActive.load());
    EXPECT_EQ (p.getLatencySamples(), 1024);
    setRaw (p, id::bypass, 0.0f);
    block();
    EXPECT_EQ (p.getLatencySamples(), 0);
    EXPECT_EQ (reports.count, 4);

    // A new preparation engages at once, at the transform size of its quality.
    setRaw (p, id::harshnessAmount, 0.5f);
    // Quality was set to Studio earlier. Preparing with harshness on engages at once at 2048 and
    // reports once; the next block adds nothing.
    p.prepareToPlay (48000.0, 256);
    EXPECT_TRUE (p.suppressorActive.load());
    EXPECT_EQ (p.getLatencySamples(), 2048);
    block();
    EXPECT_EQ (p.getLatencySamples(), 2048);
    EXPECT_EQ (reports.count, 5);
}

// A preparation reports the latency the parameters call for, so a host that
// prepares again on a latency change reads the delay the audio will have; the
// blocks and preparations that follow report nothing more.
TEST (ProcessorBlock, PreparationReportsTheLatencyTheParametersCallFor)
{
    struct Case { const char* what; float resonance, harshness; bool resonanceBypass, studio; int latency; };
    const Case cases[] = {
        { "both amounts 0",            0.0f, 0.0f, false, false, 0 },
        { "resonance, Live",           0.4f, 0.0f, false, false, 1024 },
        { "harshness, Studio",         0.0f, 0.3f, false, true,  2048 },
        { "resonance bypassed",        0.5f, 0.5f, true,  true,  0 },
    };

    for (const auto& c : cases)
    {
        VesperhazeAudioProcessor p;
        setRaw (p, id::resonanceAmount, c.resonance);
        setRaw (p, id::harshnessAmount, c.harshness);
        setRaw (p, id::resonanceBypass, c.resonanceBypass ? 1.0f : 0.0f);
        setRaw (p, id::quality, c.studio ? 1.0f : 0.0f);
        p.prepareToPlay (48000.0, 512);
        EXPECT_EQ (p.getLatencySamples(), c.latency) << c.what;
        EXPECT_EQ (p.suppressorActive.load(), c.latency > 0) << c.what;

        // The listener is added after the first prepare, so only later reports count. A new
        // prepare at the same latency after block 1 must report nothing.
        LatencyReports reports { p };
        juce::Random random (10);
        for (int block = 0; block < 4; ++block)
        {
            auto buffer = noise (2, 512, random);
            Block { p } (buffer);
            if (block == 1)
            {
                p.releaseResources();
                p.prepareToPlay (48000.0, 512);
            }
        }
        EXPECT_EQ (p.getLatencySamples(), c.latency) << c.what;
        EXPECT_EQ (reports.count, 0) << c.what;
    }
}

// With the widener passing audio untouched (width 0), the delta monitor gives
// the dry input delayed by the transform size minus the suppressed signal: from
// the first block it is on, also when it is switched on mid-stream or after a
// stretch of bypass, because the dry ring follows the input throughout.
TEST (ProcessorBlock, DeltaMonitorIsDelayedDryMinusProcessed)
{
    struct Case { bool studio; int deltaFromBlock, bypassFromBlock, bypassToBlock; };
    // -1 for both bypass bounds means no block is bypassed. The last case turns the delta monitor
    // on two blocks after bypass ends.
    const Case cases[] = { { false, 0, -1, -1 }, { true, 0, -1, -1 }, { false, 3, -1, -1 }, { false, 0, 4, 6 }, { true, 6, 2, 4 } };

    for (const auto& c : cases)
    {
        const auto context = ::testing::Message() << "studio " << c.studio << ", delta from block " << c.deltaFromBlock
                                                  << ", bypass " << c.bypassFromBlock << ".." << c.bypassToBlock;
        VesperhazeAudioProcessor withDelta, withoutDelta;
        for (auto* p : { &withDelta, &withoutDelta })
        {
            setRaw (*p, id::width, 0.0f);
            setRaw (*p, id::resonanceAmount, 0.9f);
            setRaw (*p, id::harshnessAmount, 0.6f);
            setRaw (*p, id::quality, c.studio ? 1.0f : 0.0f);
            p->prepareToPlay (48000.0, 300);
        }

        const int latency = c.studio ? 2048 : 1024;
        juce::Random random (5);
        std::vector<float> dry[2];
        Block runDelta { withDelta }, runPlain { withoutDelta };
        int position = 0;
        int block = 0;

        // The sizes 512, 1000 and 2500 exceed the prepared 300.
        for (int size : { 300, 77, 1, 300, 512, 300, 1000, 300, 300, 2500, 300 }) // includes blocks larger than announced
        {
            const bool bypassed = block >= c.bypassFromBlock && block < c.bypassToBlock;
            const bool delta = block >= c.deltaFromBlock;
            setRaw (withDelta, id::resonanceDeltaMonitor, delta ? 1.0f : 0.0f);
            for (auto* p : { &withDelta, &withoutDelta })
                setRaw (*p, id::bypass, bypassed ? 1.0f : 0.0f);

            auto input = noise (2, size, random);
            for (int i = 0; i < size; ++i)
                input.addSample (0, i, 0.8f * std::sin (0.13f * float (position + i)));
            for (int ch = 0; ch < 2; ++ch)
                dry[ch].insert (dry[ch].end(), input.getReadPointer (ch), input.getReadPointer (ch) + size);

            auto withMonitor = input, processed = input;
            runDelta (withMonitor);
            runPlain (processed);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < size; ++i)
                {
                    const int t = position + i - latency;
                    const float delayedDry = t >= 0 ? dry[ch][(size_t) t] : 0.0f;
                    // Both processors share every setting except the delta monitor, so processed
                    // is what withDelta would give without it. With delta on and not bypassed, the
                    // output must equal delayed dry minus processed; otherwise it is just
                    // processed.
                    const float expected = delta && ! bypassed ? delayedDry - processed.getSample (ch, i)
                                                               : processed.getSample (ch, i);
                    ASSERT_EQ (withMonitor.getSample (ch, i), expected) << context << ", channel " << ch << ", sample " << position + i;
                }
            position += size;
            ++block;
        }
    }
}

TEST (ProcessorBlock, DeltaMonitorHasNoEffectWhileDisengaged)
{
    VesperhazeAudioProcessor a, b;
    setRaw (b, id::resonanceDeltaMonitor, 1.0f);
    // Both processors are disengaged by resonanceBypass, so b's delta monitor must leave its
    // output bit-identical to a's.
    setRaw (a, id::resonanceBypass, 1.0f);
    setRaw (b, id::resonanceBypass, 1.0f);
    setRaw (a, id::resonanceAmount, 0.5f);
    setRaw (b, id::resonanceAmount, 0.5f);
    a.prepareToPlay (48000.0, 512);
    b.prepareToPlay (48000.0, 512);

    juce::Random random (6);
    for (int block = 0; block < 4; ++block)
    {
        auto x = noise (2, 512, random), y = x;
        Block { a } (x);
        Block { b } (y);
        EXPECT_TRUE (identical (x, y));
    }
}

// A strong narrow tone over a noise floor is pulled down, by no more than the
// largest reduction the settings allow.
TEST (ProcessorBlock, ToneProtectionReducesANarrowResonance)
{
    VesperhazeAudioProcessor off, on;
    for (auto* p : { &off, &on })
    {
        setRaw (*p, id::width, 0.0f);
        p->prepareToPlay (48000.0, 512);
    }
    // The amount is set after prepare, so tone protection engages at a later block.
    setRaw (on, id::resonanceAmount, 1.0f); // up to 24 dB

    const double toneHz = 1500.0;
    juce::Random random (7);
    std::vector<float> outOff, outOn;
    for (int block = 0; block < 200; ++block)
    {
        auto x = noise (2, 512, random, 0.02f);
        for (int i = 0; i < 512; ++i)
        {
            const float s = 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * toneHz * (block * 512 + i) / 48000.0);
            x.addSample (0, i, s);
            x.addSample (1, i, s);
        }
        auto y = x;
        Block { off } (x);
        Block { on } (y);
        outOff.insert (outOff.end(), x.getReadPointer (0), x.getReadPointer (0) + 512);
        outOn.insert (outOn.end(), y.getReadPointer (0), y.getReadPointer (0) + 512);
    }

    const int n = 48000;
    const auto start = outOn.size() - (size_t) n;
    // The last 48000 samples cover 1500 whole cycles of the tone. Any delay between the processors
    // only shifts phase, which the DFT magnitude ignores.
    const double reductionDb = juce::Decibels::gainToDecibels (toneLevel (outOn.data() + start, n, toneHz, 48000.0)
                                                              / toneLevel (outOff.data() + start, n, toneHz, 48000.0));
    EXPECT_LT (reductionDb, -6.0);
    EXPECT_GT (reductionDb, -24.5);
    EXPECT_GT (on.suppressor.channels[0].currentMaxReductionDb.load(), 6.0f);
    // The suppressor's reported peak reduction on channel 0 must stay within 24 dB, with a small
    // tolerance.
    EXPECT_LE (on.suppressor.channels[0].currentMaxReductionDb.load(), 24.0f + 1e-3f);
}

// After the first blocks the audio path allocates nothing: tone protection
// with the delta monitor, both modes, the crossover moving every block, and
// leaving bypass.
TEST (ProcessorBlock, SteadyStateAllocatesNothing)
{
    for (float mode : { 0.0f, 1.0f })
    {
        VesperhazeAudioProcessor p;
        setRaw (p, id::widenerMode, mode);
        setRaw (p, id::resonanceAmount, 0.7f);
        setRaw (p, id::harshnessAmount, 0.4f);
        setRaw (p, id::resonanceDeltaMonitor, 1.0f);
        setRaw (p, id::lowMonoManual, 1.0f);
        p.prepareToPlay (48000.0, 512);

        juce::Random random (8);
        Block run { p };
        auto buffer = noise (2, 512, random);
        // The first block engages tone protection and the second runs it engaged; both happen
        // before counting starts.
        run (buffer); // engages
        run (buffer);

        for (int block = 0; block < 20; ++block)
        {
            setRaw (p, id::lowMono, block % 2 == 0 ? 120.0f : 480.0f);
            setRaw (p, id::width, 0.1f + 0.04f * (float) block);
            // Bypass is on at blocks 1, 5, 9 and so on, so each following block leaves bypass and
            // catches up.
            setRaw (p, id::bypass, block % 4 == 1 ? 1.0f : 0.0f); // each following block catches up
            buffer = noise (2, 512, random);
            // The counter is created after the parameter changes and the buffer refill, so only
            // the run call falls between its creation and count().
            AllocationCounter allocations;
            run (buffer);
            ASSERT_EQ (allocations.count(), 0u) << "mode " << mode << " block " << block;
        }
    }
}
