/*
 * Tests a correlation meter that takes two signals sample by sample and returns their normalised
 * correlation, smoothed with a time given in milliseconds at prepare. The tests cover signals with
 * known correlation, the smoothing time constant at several rates, per-sample behaviour when no
 * smoothing is prepared, and reset returning to a silent start.
 */
#include "engine/widener/CorrelationMeter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

TEST (CorrelationMeter, MeasuresRelatedSignals)
{
    struct Case { const char* name; std::function<float (int)> a, b; float expected; float tolerance; };
    auto sine = [] (int n) { return (float) std::sin (n * 0.13); };
    auto cosine = [] (int n) { return (float) std::cos (n * 0.13); };

    // Both silent cases demand exactly 0 with no tolerance, so zero energy must yield 0 rather
    // than a division result. Quadrature sine and cosine average to zero, and the 0.02 tolerance
    // covers ripple left by the smoothing.
    const Case cases[] = {
        { "identical", sine, sine, 1.0f, 1e-5f },
        { "opposite", sine, [sine] (int n) { return -sine (n); }, -1.0f, 1e-5f },
        { "scaled copy", sine, [sine] (int n) { return 0.01f * sine (n); }, 1.0f, 1e-4f },
        { "silent second", sine, [] (int) { return 0.0f; }, 0.0f, 0.0f },
        { "both silent", [] (int) { return 0.0f; }, [] (int) { return 0.0f; }, 0.0f, 0.0f },
        { "quadrature", sine, cosine, 0.0f, 0.02f },
    };

    for (const auto& c : cases)
    {
        CorrelationMeter meter;
        meter.prepare (48000.0, 45.0f);
        float result = 0.0f;
        // This feeds one second of input, many 45 ms time constants, so the result has settled.
        for (int n = 0; n < 48000; ++n)
            result = meter.process (c.a (n), c.b (n));
        EXPECT_NEAR (result, c.expected, c.tolerance) << c.name;
    }
}

// After a settled correlation of +1, inputs of opposite sign pull the smoothed
// product down as 2 * exp(-t / T) - 1 while the energies stay at 1.
TEST (CorrelationMeter, SmoothsWithTheGivenTime)
{
    struct Case { double sampleRate; float ms; };
    const Case cases[] = { { 48000.0, 45.0f }, { 44100.0, 10.0f }, { 96000.0, 45.0f } };

    for (const auto& c : cases)
    {
        CorrelationMeter meter;
        meter.prepare (c.sampleRate, c.ms);
        for (int n = 0; n < (int) c.sampleRate; ++n)
            meter.process (1.0f, 1.0f);

        // One time constant in samples: 45 ms at 48 kHz is 2160 samples, and 10 ms at 44.1 kHz is
        // 441.
        const int timeConstant = (int) std::lround (c.ms * 0.001 * c.sampleRate);
        float result = 0.0f;
        for (int n = 0; n < timeConstant; ++n)
            result = meter.process (1.0f, -1.0f);

        // 2 * e^-1 - 1 is about -0.264.
        EXPECT_NEAR (result, 2.0 * std::exp (-1.0) - 1.0, 2e-3) << c.ms << " ms at " << c.sampleRate;
    }
}

TEST (CorrelationMeter, ResetClearsAndUnpreparedMeterFollowsEachSample)
{
    CorrelationMeter meter;
    // Without smoothing each sample stands alone: the sign of the product.
    EXPECT_NEAR (meter.process (0.5f, -0.25f), -1.0f, 1e-6f);
    EXPECT_NEAR (meter.process (0.3f, 0.9f), 1.0f, 1e-6f);

    meter.prepare (48000.0, 45.0f);
    for (int n = 0; n < 1000; ++n)
        meter.process (1.0f, 1.0f);
    meter.reset();
    // After reset, a silent input must read exactly 0, so no energy from before the reset remains.
    EXPECT_EQ (meter.process (0.0f, 0.0f), 0.0f);
}
