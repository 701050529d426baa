/*
 * Checks an allpass cascade against a double-precision direct-form reference built in this file.
 * An unconfigured chain must behave as a pure three-sample delay. configure picks a stage count
 * and one of two coefficient sets from quality and variant. The impulse response must match the
 * reference and carry unit energy. The last test pins down state handling: configure keeps each
 * stage's state, so dropping stages and restoring them resumes where the chain left off, while
 * reset clears the states but keeps the stage count.
 */
#include "engine/widener/AllpassChain.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace
{
    // The two sets alternate in sign, rise in magnitude and stay strictly inside (-1, 1), which
    // keeps every first-order stage stable.
    constexpr std::array<float, 8> kSetA { 0.35f, -0.48f, 0.58f, -0.66f, 0.73f, -0.80f, 0.86f, -0.91f };
    constexpr std::array<float, 8> kSetB { -0.40f, 0.53f, -0.62f, 0.70f, -0.77f, 0.83f, -0.88f, 0.93f };

    // Only quality 1 gives eight stages; qualities 0, 2 and -1 all give five, and variant alone
    // chooses the set. getCoefficient must report all eight entries even when fewer stages run.
    struct Config { int quality; bool variant; int stages; const std::array<float, 8>* set; };
    const Config kConfigs[] = {
        { 1, false, 8, &kSetA }, { 1, true, 8, &kSetB },
        { 0, false, 5, &kSetA }, { 0, true, 5, &kSetB },
        { 2, false, 5, &kSetA }, { -1, true, 5, &kSetB },
    };

    // Direct-form reference of prod (a + z^-1) / (1 + a z^-1), in double precision.
    std::vector<double> referenceImpulse (const std::array<float, 8>& set, int stages, int length)
    {
        std::vector<double> signal ((size_t) length, 0.0);
        signal[0] = 1.0;

        for (int s = 0; s < stages; ++s)
        {
            const double a = set[(size_t) s];
            double prevIn = 0.0, prevOut = 0.0;
            for (auto& v : signal)
            {
                // This is y[n] = a x[n] + x[n-1] - a y[n-1]. For example, the first stage with a =
                // 0.35 turns the impulse into 0.35, then 1 - 0.35 * 0.35 = 0.8775.
                const double out = a * v + prevIn - a * prevOut;
                prevIn = v;
                prevOut = out;
                // The signal is overwritten in place, so the next stage filters this stage's
                // output.
                v = out;
            }
        }

        return signal;
    }
}

TEST (AllpassChain, UnconfiguredChainDelaysByThreeSamples)
{
    AllpassChain chain;
    EXPECT_EQ (chain.getNumStages(), 3);

    std::mt19937 rng (5);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    std::vector<float> input;

    for (int n = 0; n < 200; ++n)
    {
        input.push_back (dist (rng));
        // The first three outputs must be zero, and after that each output must be bit-exact to
        // the input three samples earlier.
        const float expected = n >= 3 ? input[(size_t) n - 3] : 0.0f;
        ASSERT_EQ (chain.process (input.back()), expected) << "sample " << n;
    }
}

TEST (AllpassChain, ConfigureSelectsStageCountAndCoefficientSet)
{
    for (const auto& c : kConfigs)
    {
        AllpassChain chain;
        chain.configure (c.quality, c.variant);
        EXPECT_EQ (chain.getNumStages(), c.stages) << "quality " << c.quality;
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ (chain.getCoefficient (i), (*c.set)[(size_t) i]) << "quality " << c.quality << " stage " << i;
    }
}

TEST (AllpassChain, ImpulseResponseMatchesAllpassCascadeWithUnitEnergy)
{
    constexpr int length = 8192;

    for (const auto& c : kConfigs)
    {
        SCOPED_TRACE (testing::Message() << "quality " << c.quality << " variant " << c.variant);
        AllpassChain chain;
        chain.configure (c.quality, c.variant);
        const auto reference = referenceImpulse (*c.set, c.stages, length);

        double energy = 0.0;
        for (int n = 0; n < length; ++n)
        {
            const float y = chain.process (n == 0 ? 1.0f : 0.0f);
            // The 1e-5 tolerance absorbs float rounding in the chain against the double reference.
            ASSERT_NEAR (y, reference[(size_t) n], 1e-5) << "sample " << n;
            energy += (double) y * y;
        }

        // An allpass has unit magnitude at every frequency, so by Parseval its impulse energy is
        // 1. 8192 samples must be enough for the tail to fall below the 1e-4 tolerance.
        EXPECT_NEAR (energy, 1.0, 1e-4);
    }
}

TEST (AllpassChain, ConfigureKeepsStatesAndResetClearsThem)
{
    AllpassChain reconfigured, untouched, fresh;
    for (auto* chain : { &reconfigured, &untouched, &fresh })
        chain->configure (1, false);

    for (int n = 0; n < 10; ++n)
    {
        reconfigured.process ((float) n);
        untouched.process ((float) n);
    }

    // Dropping to five stages and back restores the full chain with its states.
    reconfigured.configure (0, false);
    // Quality 0 runs five stages, but stages 5 to 7 keep their state while idle, so the two chains
    // must stay bit-identical afterwards.
    reconfigured.configure (1, false);
    for (int n = 0; n < 20; ++n)
        ASSERT_EQ (reconfigured.process (0.5f), untouched.process (0.5f));

    // After reset the chain must match a freshly configured one sample for sample.
    reconfigured.reset();
    EXPECT_EQ (reconfigured.getNumStages(), 8);
    for (int n = 0; n < 20; ++n)
        ASSERT_EQ (reconfigured.process (n == 0 ? 1.0f : 0.0f), fresh.process (n == 0 ? 1.0f : 0.0f));
}
