/*
 * Feeds seeded noise through each optimised widener block and through a plain reference, and
 * compares every output by its bits. A float that differs only in rounding therefore fails the
 * test. Filter state is carried across redesigns, resets and re-preparations. Delay-line state is
 * carried across wraps of the LFO phase and a reset of one line. All-pass state is carried across
 * quality changes. The tests also cover rates from 1 kHz to 96 kHz, very small and very large
 * levels, and non-finite input.
 */
#include "engine/widener/AllpassChain.h"
#include "engine/widener/FilterPair.h"
#include "engine/widener/ModulatedDelayLine.h"
#include "engine/widener/StereoWidener.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

// FilterPair runs its sections inline on its own copies of coefficients and
// states; ModulatedDelayLine keeps its LFO step per rate and lets a bank of
// four lines share the sine of equal phases; the widener runs its four
// all-pass chains side by side. Each must give every output
// sample bit for bit as the plain routine kept here.
namespace
{
    // memcmp compares the bit patterns, so a NaN matches an identical NaN and +0 differs from -0,
    // which == would not give.
    bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; }

    // Deterministic for a given seed: n values uniform in [-level, level).
    std::vector<float> noise (int n, unsigned seed, float level)
    {
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> u (-level, level);
        std::vector<float> x ((size_t) n);

        for (auto& v : x)
            v = u (rng);

        return x;
    }

    //==========================================================================
    // Two JUCE sections fed with fresh coefficient objects of the pair's values.
    struct PlainPair
    {
        juce::dsp::IIR::Filter<float> first, second;

        // Both sections get the first section's design. The raw array holds the five normalised
        // values, and they are passed back with a0 = 1, so the constructor's division by a0 leaves
        // them unchanged. The sections' states are kept.
        void copyDesign (const FilterPair& pair)
        {
            for (auto* section : { &first, &second })
            {
                const float* c = pair.getFirst().coefficients->getRawCoefficients();
                section->coefficients = new juce::dsp::IIR::Coefficients<float> (c[0], c[1], c[2], 1.0f, c[3], c[4]);
            }
        }

        float process (float x) { return second.processSample (first.processSample (x)); }
        void reset() { first.reset(); second.reset(); }
    };
}

TEST (WidenerBlocksEquivalence, FilterPairMatchesJuceSectionsThroughRedesignsAndResets)
{
    struct Case
    {
        double sampleRate;
        float level;
    };

    // Levels from 1e-30 to 30000 exercise rounding at both ends; the rate also serves as the noise
    // seed.
    const Case cases[] = { { 48000.0, 1.0f }, { 44100.0, 30000.0f }, { 96000.0, 1e-30f }, { 8000.0, 0.5f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "rate " << c.sampleRate << " level " << c.level);
        const auto x = noise (6000, (unsigned) c.sampleRate, c.level);

        FilterPair pair;
        PlainPair plain;

        // Unconfigured: JUCE's default design on both sides.
        for (int i = 0; i < 200; ++i)
            ASSERT_TRUE (sameBits (pair.process (x[(size_t) i]), plain.process (x[(size_t) i]))) << i;

        // The first design keeps running on from the undesigned state.
        pair.setLowPass (2500.0f);
        // Copied after the design so that the plain sections take the new coefficients while both
        // sides keep their running state.
        plain.copyDesign (pair);

        for (int i = 200; i < (int) x.size(); ++i)
        {
            if (i % 1000 == 0)
            {
                // Redesign mid-stream with the states carried over, now and
                // then a reset, a new preparation or a cutoff outside the range.
                const int step = i / 1000;
                const float cutoffs[] = { 35.0f, 19000.0f, 5.0f, 300.0f, 1e9f };
                // For example, i = 1000 gives step 1, a 19000 Hz low-pass. Step 2 gives a 5 Hz
                // high-pass. Step 3 re-prepares as a 300 Hz high-pass. Step 4 gives a 1e9 Hz
                // high-pass. Step 5 gives a 35 Hz low-pass followed by a reset.
                const float hz = cutoffs[step % 5];

                if (step == 3)
                {
                    pair.prepareHighPass (c.sampleRate, hz);
                    // The plain side is reset here, so prepareHighPass must clear the pair's
                    // states as well as redesign it.
                    plain.reset();
                }
                else if (step % 2 == 0)
                {
                    pair.setHighPass (hz);
                }
                else
                {
                    pair.setLowPass (hz);
                }

                if (step == 5)
                {
                    pair.reset();
                    plain.reset();
                }

                // Runs after any reset, so the plain sections always follow the pair's latest
                // coefficients.
                plain.copyDesign (pair);
            }

            ASSERT_TRUE (sameBits (pair.process (x[(size_t) i]), plain.process (x[(size_t) i]))) << i;
        }
    }
}

TEST (WidenerBlocksEquivalence, FilterPairMatchesOnNonFiniteInput)
{
    FilterPair pair;
    pair.prepareLowPass (48000.0, 1000.0f);
    PlainPair plain;
    plain.copyDesign (pair);

    auto x = noise (400, 3, 1.0f);
    // Once infinity and the largest float enter, the states may turn non-finite; the bitwise
    // comparison still accepts matching NaNs.
    x[100] = std::numeric_limits<float>::infinity();
    x[300] = std::numeric_limits<float>::max();

    for (size_t i = 0; i < x.size(); ++i)
        ASSERT_TRUE (sameBits (pair.process (x[i]), plain.process (x[i]))) << i;
}

//==============================================================================
namespace
{
    // The delay line exactly as described: the LFO step formed every sample,
    // its own std::sin for every line.
    struct PlainDelayLine
    {
        // The 2048-sample ring is indexed with & 2047, which works only because its size is a
        // power of two.
        float buffer[2048] {};
        int writeIndex = 0;
        double sampleRate = 48000.0;
        double lfoPhase = 0.0;

        float process (float input, float depth, int quality, float baseScale)
        {
            constexpr double twoPi = 6.283185307179586;
            buffer[writeIndex] = input;
            const bool studio = quality == 1;
            // Quality 1 steps at 0.071 Hz and any other quality at 0.053 Hz. At 48 kHz and quality
            // 1 the step is 0.071 * 2π / 48000 ≈ 9.29e-6 rad.
            lfoPhase = lfoPhase + ((studio ? 0.071 : 0.053) * twoPi) / sampleRate;

            // One subtraction is enough because the step is far smaller than 2π.
            if (lfoPhase >= twoPi)
                lfoPhase -= twoPi;

            // The delay is in samples. At 48 kHz a depth of 1 swings it by ±3.84 samples around a
            // base of 15.36 samples (scale 1) or 1.2288 samples (scale 0.08).
            const double delay = std::sin (lfoPhase) * ((double) depth * 8e-5 * sampleRate) + (sampleRate * 3.2e-4) * (double) baseScale;
            // The negated comparison also sends a NaN delay to 1; otherwise the delay is clamped
            // to [1, 2044].
            const double d = ! (delay >= 1.0) ? 1.0 : (delay < 2044.0 ? delay : 2044.0);
            // One wrap suffices because d is at most 2044. For example, writeIndex 10 and d 15.36
            // give p = 2042.64, so i = 2042 and t ≈ 0.64.
            double p = (double) writeIndex - d;

            if (p < 0.0)
                p += 2048;

            const int i = (int) p;
            const auto t = (float) (p - (double) i);
            const float y0 = buffer[i & 2047];
            const float y1 = buffer[(i + 1) & 2047];
            float out;

            if (studio)
            {
                const float ym1 = buffer[(i + 2047) & 2047];
                const float y2 = buffer[(i + 2) & 2047];
                // Four-point third-order Hermite interpolation evaluated in Horner form. Each
                // parenthesisation fixes the rounding that the optimised line must reproduce.
                const float c1 = (y1 - ym1) * 0.5f;
                const float c2 = ((ym1 - 2.5f * y0) + 2.0f * y1) - 0.5f * y2;
                const float c3 = (y2 - ym1) * 0.5f + (y0 - y1) * 1.5f;
                out = ((c2 + c3 * t) * t + c1) * t + y0;
            }
            else
            {
                // Linear interpolation for every quality other than 1, including the unknown 7.
                out = (y1 - y0) * t + y0;
            }

            // The index advances after the read, so at d = 1 the read falls between the previous
            // sample and the one just written.
            writeIndex = (writeIndex + 1) & 2047;
            return out;
        }
    };
}

TEST (WidenerBlocksEquivalence, DelayLineBankWithSharedSinesMatchesFourPlainLines)
{
    // Long enough at the highest rate for the LFO phase to wrap (a Studio turn
    // at 0.071 Hz is about 14 s; 1000 Hz makes it 14000 samples).
    const double rates[] = { 48000.0, 44100.0, 96000.0, 1000.0, 22050.0 };

    for (double rate : rates)
    {
        // Quality 7 is not 1, so it takes the linear path at 0.053 Hz.
        for (int quality : { 0, 1, 7 })
        {
            SCOPED_TRACE (testing::Message() << "rate " << rate << " quality " << quality);

            ModulatedDelayLine bank[4];
            ModulatedDelayLine single;
            PlainDelayLine plain[4];
            PlainDelayLine plainSingle;

            for (int k = 0; k < 4; ++k)
            {
                // Odd lines are prepared with the flag set; the test holds that this starts their
                // LFO at 2.173 rad, matching the plain lines.
                bank[k].prepare (rate, (k & 1) != 0);
                plain[k].sampleRate = rate;
                plain[k].lfoPhase = (k & 1) != 0 ? 2.173 : 0.0;
            }

            single.prepare (rate, true);
            plainSingle.sampleRate = rate;
            plainSingle.lfoPhase = 2.173;

            const int n = rate <= 1000.0 ? 30000 : 6000;
            const auto x = noise (n, (unsigned) rate + (unsigned) quality, 1.0f);
            const auto motion = noise (n, 99, 1.0f);
            const float scales[4] = { 0.08f, 0.08f, 1.0f, 1.0f };

            for (int i = 0; i < n; ++i)
            {
                const float depth = std::abs (motion[(size_t) i]);
                double sines[4];
                // Every sample the four sines are formed first, and then each line consumes its
                // own sine through processWithSine.
                ModulatedDelayLine::nextBankSines (bank, quality, sines);

                for (int k = 0; k < 4; ++k)
                {
                    // Each line reads the noise at its own offset of 97 * k samples and gets a
                    // depth scaled by k + 1.
                    const float in = x[(size_t) ((i + 97 * k) % n)];
                    const float fast = bank[k].processWithSine (sines[k], in, depth * (float) (k + 1), quality, scales[k]);
                    const float reference = plain[k].process (in, depth * (float) (k + 1), quality, scales[k]);
                    ASSERT_TRUE (sameBits (fast, reference)) << "line " << k << " sample " << i;
                }

                // The single line uses process(), the path that forms its own sine, against the
                // same reference.
                ASSERT_TRUE (sameBits (single.process (x[(size_t) i], depth, quality, 1.0f),
                                       plainSingle.process (x[(size_t) i], depth, quality, 1.0f))) << i;
            }

            for (int k = 0; k < 4; ++k)
            {
                // After the run the phases must also match bit for bit, so the phase accumulation
                // must round exactly as the plain addition does.
                const double phase = bank[k].getLfoPhase();
                ASSERT_EQ (std::memcmp (&plain[k].lfoPhase, &phase, sizeof (double)), 0) << "line " << k;
            }
        }
    }
}

TEST (WidenerBlocksEquivalence, BankLinesWhosePhasesDifferEachGetTheirOwnSine)
{
    // Line 2 reset on its own falls out of step with line 0.
    ModulatedDelayLine bank[4];
    PlainDelayLine plain[4];

    for (int k = 0; k < 4; ++k)
    {
        bank[k].prepare (48000.0, (k & 1) != 0);
        plain[k].lfoPhase = (k & 1) != 0 ? 2.173 : 0.0;
    }

    const auto x = noise (3000, 5, 1.0f);

    for (int i = 0; i < 3000; ++i)
    {
        if (i == 1000)
        {
            // reset() must clear the buffer and the phase, since the plain line is replaced by a
            // default one with phase 0 at 48 kHz.
            bank[2].reset();
            plain[2] = PlainDelayLine {};
        }

        double sines[4];
        ModulatedDelayLine::nextBankSines (bank, 1, sines);

        for (int k = 0; k < 4; ++k)
            ASSERT_TRUE (sameBits (bank[k].processWithSine (sines[k], x[(size_t) i], 1.0f, 1, 1.0f),
                                   plain[k].process (x[(size_t) i], 1.0f, 1, 1.0f))) << "line " << k << " sample " << i;
    }
}

//==============================================================================
TEST (WidenerBlocksEquivalence, AllpassLanesMatchFourChains)
{
    StereoWidener::AllpassLanes lanes;
    AllpassChain chains[4];
    const auto x = noise (4000, 17, 1.0f);

    for (int i = 0; i < (int) x.size(); ++i)
    {
        // Unconfigured first (three stages at 0), then Studio, Live and an
        // unknown quality, states carried across; a reset halfway.
        if (i % 1000 == 200)
        {
            // i = 200 gives quality 1, i = 1200 gives 0, i = 2200 gives 5 and i = 3200 gives 1
            // again.
            const int quality = (i / 1000) == 1 ? 0 : ((i / 1000) == 2 ? 5 : 1);
            lanes.configure (quality);

            for (int k = 0; k < 4; ++k)
                chains[k].configure (quality, (k & 1) != 0);
        }

        if (i == 2500)
        {
            lanes.reset();

            for (auto& chain : chains)
                chain.reset();
        }

        // The lanes get different signals: the noise, a shifted copy, a negated copy tripled, and
        // one scaled to 1e-20.
        float in[4] = { x[(size_t) i], x[(size_t) ((i + 1) % 4000)], -x[(size_t) i] * 3.0f, 1e-20f * x[(size_t) i] };
        float out[4] = { in[0], in[1], in[2], in[3] };
        // The lanes work in place on out, while each chain gets its own copy from in.
        lanes.process (out);

        for (int k = 0; k < 4; ++k)
            ASSERT_TRUE (sameBits (out[k], chains[k].process (in[k]))) << "lane " << k << " sample " << i;
    }
}
