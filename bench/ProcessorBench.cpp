#include "bench/BenchParameters.h"
#include "bench/BenchSignal.h"

#include "engine/ParameterIDs.h"
#include "engine/VesperhazeAudioProcessor.h"

#include <memory>

namespace
{
    using bench::setRaw;

    namespace id = ParameterIDs;

    // A processor playing two seconds of the fixed programme in a loop, block by block.
    struct ProgrammePlayer
    {
        ProgrammePlayer (double rate, int size)
            : sampleRate (rate),
              blockSize (size),
              programmeBlocks (juce::jmax (1, (int) (2.0 * rate) / size)),
              programme (bench::makeProgramme (rate, programmeBlocks * size)),
              block (2, size)
        {
        }

        // Prepares the processor, then lets the parameter ramps settle and the
        // transform frames fill over one pass of the programme.
        void prepareAndSettle()
        {
            processor->prepareToPlay (sampleRate, blockSize);

            for (int i = 0; i < programmeBlocks; ++i)
                playBlock();
        }

        void playBlock()
        {
            for (int ch = 0; ch < 2; ++ch)
                block.copyFrom (ch, 0, programme, ch, position * blockSize, blockSize);

            processor->processBlock (block, midi);
            position = (position + 1) % programmeBlocks;
        }

        const double sampleRate;
        const int blockSize;
        const int programmeBlocks;
        const juce::AudioBuffer<float> programme;
        std::unique_ptr<VesperhazeAudioProcessor> processor = std::make_unique<VesperhazeAudioProcessor>();
        juce::AudioBuffer<float> block;
        juce::MidiBuffer midi;
        int position = 0;
    };

    // VesperhazeAudioProcessor::processBlock on a fixed stereo programme.
    // Arguments: mode (0 Legacy, 1 Adaptive Side V2), quality (0 Live, 1 Studio),
    // tone protection (0 off, 1 resonance and harshness on, 2 on with the delta
    // monitor), sample rate in Hz, block size.
    void processBlock (benchmark::State& state)
    {
        const auto tone = state.range (2);
        ProgrammePlayer player ((double) state.range (3), (int) state.range (4));
        auto& p = *player.processor;
        setRaw (p, id::width, 0.8f);
        setRaw (p, id::widenerMode, (float) state.range (0));
        setRaw (p, id::quality, (float) state.range (1));
        setRaw (p, id::resonanceAmount, tone > 0 ? 0.7f : 0.0f);
        setRaw (p, id::harshnessAmount, tone > 0 ? 0.5f : 0.0f);
        setRaw (p, id::resonanceDeltaMonitor, tone == 2 ? 1.0f : 0.0f);
        player.prepareAndSettle();

        for (auto _ : state)
        {
            player.playBlock();
            benchmark::DoNotOptimize (player.block.getReadPointer (0));
            benchmark::ClobberMemory();
        }

        bench::reportRealTimeFactor (state, player.blockSize, player.sampleRate);
    }

    void fullMatrix (benchmark::internal::Benchmark* b)
    {
        b->ArgNames ({ "mode", "studio", "tone", "rate", "block" });

        for (int mode : { 0, 1 })
            for (int studio : { 0, 1 })
                for (int tone : { 0, 1, 2 })
                    b->Args ({ mode, studio, tone, 48000, 512 });

        // Rate and block size on the lightest and the heaviest setting.
        for (int tone : { 0, 2 })
            for (int rate : { 44100, 48000, 96000 })
                for (int block : { 32, 512, 4096 })
                    if (! (rate == 48000 && block == 512))
                        b->Args ({ 1, 1, tone, rate, block });
    }

    // The first block after bypass with tone protection engaged: the transform
    // first takes the last latency of input (the catch-up), then the block runs.
    // Argument: quality (0 Live, 1 Studio). Adaptive Side V2, resonance 0.7 and
    // harshness 0.5, 48 kHz, 512-sample blocks. Only the block that leaves
    // bypass is timed; the bypassed block before it is not.
    void leaveBypass (benchmark::State& state)
    {
        ProgrammePlayer player (48000.0, 512);
        auto& p = *player.processor;
        setRaw (p, id::width, 0.8f);
        setRaw (p, id::widenerMode, 1.0f);
        setRaw (p, id::quality, (float) state.range (0));
        setRaw (p, id::resonanceAmount, 0.7f);
        setRaw (p, id::harshnessAmount, 0.5f);
        player.prepareAndSettle();

        for (auto _ : state)
        {
            state.PauseTiming();
            setRaw (p, id::bypass, 1.0f);
            player.playBlock();
            setRaw (p, id::bypass, 0.0f);
            state.ResumeTiming();

            player.playBlock();
            benchmark::DoNotOptimize (player.block.getReadPointer (0));
            benchmark::ClobberMemory();
        }

        bench::reportRealTimeFactor (state, player.blockSize, player.sampleRate);
    }
}

BENCHMARK (processBlock)->Apply (fullMatrix)->Unit (benchmark::kMicrosecond);
BENCHMARK (leaveBypass)->ArgName ("studio")->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
