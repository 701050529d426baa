#include "tests/host/HostFixture.h"

#include <cmath>
#include <vector>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    // Drives the plug-in as a host that follows Steinberg's latency sequence:
    // when a block leaves a new latency behind, the host stops, deactivates and
    // activates the plug-in (JUCE's wrapper prepares it again), then reads the
    // latency and goes on.
    class ReactivatingHost
    {
    public:
        explicit ReactivatingHost (juce::AudioPluginInstance& instance) : plugin (instance) {}

        void activate()
        {
            plugin.prepareToPlay (sampleRate, blockSize);
            HostFixture::pumpMessages (5);
            latency = plugin.getLatencySamples();
        }

        void process (juce::AudioBuffer<float>& buffer)
        {
            plugin.processBlock (buffer, midi);
            HostFixture::pumpMessages (5);

            if (plugin.getLatencySamples() != latency)
            {
                plugin.releaseResources();
                activate();
                ++reactivations;
            }
        }

        juce::AudioPluginInstance& plugin;
        juce::MidiBuffer midi;
        int latency = 0;
        int reactivations = 0;
    };

    // The lag (0 to maxLag samples) at which the output best matches the input.
    int measuredDelay (const std::vector<float>& in, const std::vector<float>& out, int maxLag)
    {
        const int n = (int) sampleRate; // the last second
        const int end = (int) out.size();
        int best = 0;
        double bestScore = -1.0;

        for (int lag = 0; lag <= maxLag; ++lag)
        {
            double score = 0.0;
            for (int t = end - n; t < end; ++t)
                score += (double) out[(size_t) t] * in[(size_t) (t - lag)];
            if (score > bestScore)
            {
                bestScore = score;
                best = lag;
            }
        }
        return best;
    }

    double rms (const float* x, int n)
    {
        double sum = 0.0;
        for (int i = 0; i < n; ++i)
            sum += (double) x[i] * x[i];
        return std::sqrt (sum / juce::jmax (n, 1));
    }
}

// Under a host that reactivates the plug-in on every latency change, tone
// protection costs at most one reactivation per switch, the latency the host
// reads is the delay of the audio, and the audio keeps playing.
TEST_F (HostFixture, LatencyHoldsUnderAHostThatReactivatesOnEveryChange)
{
    struct Case { const char* what; float amountBefore, amountAfter; bool studio; int reactivations, latency; };
    const Case cases[] = {
        { "on from the start, Live",   0.8f, 0.8f, false, 0, 1024 },
        { "on from the start, Studio", 0.8f, 0.8f, true,  0, 2048 },
        { "engaged after 1 s",         0.0f, 0.8f, false, 1, 1024 },
        { "disengaged after 1 s",      0.8f, 0.0f, false, 1, 0 },
    };

    for (const auto& c : cases)
    {
        auto plugin = load (sampleRate, blockSize);
        ASSERT_NE (plugin, nullptr);

        // Width 0 leaves the widener out, so the output is tone protection's alone.
        parameterNamed (*plugin, "Width")->setValueNotifyingHost (0.0f);
        parameterNamed (*plugin, "Quality")->setValueNotifyingHost (c.studio ? 1.0f : 0.0f);
        auto* amount = parameterNamed (*plugin, "Resonance Suppress");
        amount->setValueNotifyingHost (c.amountBefore);
        pumpMessages();

        ReactivatingHost host (*plugin);
        host.activate();

        juce::Random random (21);
        std::vector<float> in, out;
        const int numBlocks = (int) (3.0 * sampleRate) / blockSize;

        for (int block = 0; block < numBlocks; ++block)
        {
            if (block == (int) sampleRate / blockSize)
                amount->setValueNotifyingHost (c.amountAfter);

            juce::AudioBuffer<float> buffer (2, blockSize);
            for (int i = 0; i < blockSize; ++i)
            {
                const float x = 0.3f * (2.0f * random.nextFloat() - 1.0f);
                buffer.setSample (0, i, x);
                buffer.setSample (1, i, x);
                in.push_back (x);
            }
            host.process (buffer);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
        }
        plugin->releaseResources();

        EXPECT_EQ (host.reactivations, c.reactivations) << c.what;
        EXPECT_EQ (host.latency, c.latency) << c.what;
        EXPECT_EQ (measuredDelay (in, out, 4096), host.latency) << c.what;

        const int second = (int) sampleRate;
        EXPECT_GT (rms (out.data() + out.size() - (size_t) second, second),
                   0.5 * rms (in.data() + in.size() - (size_t) second, second)) << c.what;
    }
}

// Bypass keeps the reported latency: a bypassed block plays the input of one
// latency ago, so toggling bypass never moves the track in time.
TEST_F (HostFixture, BypassKeepsTheLatencyOfToneProtection)
{
    auto plugin = load (sampleRate, blockSize);
    ASSERT_NE (plugin, nullptr);
    parameterNamed (*plugin, "Width")->setValueNotifyingHost (0.0f);
    parameterNamed (*plugin, "Resonance Suppress")->setValueNotifyingHost (0.6f);
    pumpMessages();

    ReactivatingHost host (*plugin);
    host.activate();
    ASSERT_EQ (host.latency, 1024);

    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr);

    juce::Random random (22);
    std::vector<float> in[2];
    int position = 0;

    for (int block = 0; block < 40; ++block)
    {
        // Engaged for 8 blocks, then bypassed for 12 (several latencies), and so on.
        const bool bypassed = block % 20 >= 8;
        bypass->setValueNotifyingHost (bypassed ? 1.0f : 0.0f);

        juce::AudioBuffer<float> buffer (2, blockSize);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
            {
                buffer.setSample (ch, i, 0.3f * (2.0f * random.nextFloat() - 1.0f));
                in[ch].push_back (buffer.getSample (ch, i));
            }
        host.process (buffer);

        if (bypassed)
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    ASSERT_EQ (buffer.getSample (ch, i), in[ch][(size_t) (position + i - 1024)])
                        << "block " << block << " channel " << ch << " sample " << i;
        position += blockSize;
    }
    plugin->releaseResources();

    EXPECT_EQ (host.reactivations, 0);
    EXPECT_EQ (host.latency, 1024);
}

// A tone that stopped long before bypass goes off is not heard again after it:
// the plug-in plays the silence that came in, in Live and in Studio.
TEST_F (HostFixture, LeavingBypassPlaysThePresentNotAFragmentFromBefore)
{
    for (const bool studio : { false, true })
    {
        auto plugin = load (sampleRate, blockSize);
        ASSERT_NE (plugin, nullptr);
        parameterNamed (*plugin, "Quality")->setValueNotifyingHost (studio ? 1.0f : 0.0f);
        parameterNamed (*plugin, "Resonance Suppress")->setValueNotifyingHost (0.5f);
        pumpMessages();

        ReactivatingHost host (*plugin);
        host.activate();
        const int latency = studio ? 2048 : 1024;
        ASSERT_EQ (host.latency, latency);

        auto* bypass = plugin->getBypassParameter();
        ASSERT_NE (bypass, nullptr);

        // A 440 Hz tone at peak 0.5 for 1 s, then silence; bypass from 0.5 s to 2 s.
        const int bypassOn = (int) (0.5 * sampleRate) / blockSize, bypassOff = (int) (2.0 * sampleRate) / blockSize;
        std::vector<float> out[2];

        for (int block = 0; block < bypassOff + 2 * latency / blockSize; ++block)
        {
            bypass->setValueNotifyingHost (block >= bypassOn && block < bypassOff ? 1.0f : 0.0f);

            juce::AudioBuffer<float> buffer (2, blockSize);
            for (int i = 0; i < blockSize; ++i)
            {
                const int t = block * blockSize + i;
                const float x = t < (int) sampleRate ? 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 440.0 * t / sampleRate) : 0.0f;
                buffer.setSample (0, i, x);
                buffer.setSample (1, i, x);
            }
            host.process (buffer);
            for (int ch = 0; ch < 2; ++ch)
                out[ch].insert (out[ch].end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + blockSize);
        }
        plugin->releaseResources();

        EXPECT_EQ (host.reactivations, 0) << "studio " << studio;
        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_GT (rms (out[ch].data() + bypassOn * blockSize - latency, latency), 0.2) << "studio " << studio << ": the tone plays before";
            EXPECT_LT (rms (out[ch].data() + bypassOff * blockSize, latency), 0.02) << "studio " << studio << ", channel " << ch;
        }
    }
}
