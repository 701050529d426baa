#pragma once

// Cascade of first-order all-pass sections (a + z^-1) / (1 + a z^-1): unit gain,
// frequency-dependent phase. Studio runs eight stages, Live five, from one of
// two fixed coefficient sets. Unconfigured, it is a three-sample delay.
class AllpassChain
{
public:
    static constexpr int kMaxStages = 8;

    // quality 1 (Studio) uses eight stages, any other value five; variant picks
    // the second coefficient set. Stage states carry over.
    void configure (int quality, bool variant) noexcept;

    float process (float x) noexcept
    {
        for (int i = 0; i < numStages; ++i)
        {
            const float a = coefficients[i];
            const float y = a * x + state[i];
            state[i] = x - y * a;
            x = y;
        }

        return x;
    }

    void reset() noexcept;

    int getNumStages() const noexcept { return numStages; }
    float getCoefficient (int stage) const noexcept { return coefficients[stage]; }

private:
    float coefficients[kMaxStages] = {};
    float state[kMaxStages] = {};
    int numStages = 3;
};
