#pragma once

#include <cmath>

// Transient amount in [0, 1]: how far a fast envelope of the rectified input runs
// above a slow one. Rises at once, falls with 35 ms.
class TransientDetector
{
public:
    void prepare (double sampleRate) noexcept;
    void reset() noexcept;

    float process (float x) noexcept
    {
        const float ax = std::abs (x);
        const float c = ax > fast ? fastAttackCoeff : fastReleaseCoeff;
        fast = (1.0f - c) * ax + c * fast;
        slow = (1.0f - slowCoeff) * ax + slowCoeff * slow;

        float r = (fast - slow) / (slow + 0.05f);
        r = r < 0.0f ? 0.0f : (r < 1.0f ? r : 1.0f);

        if (r > output)
            output = r;
        else
            output = (1.0f - outputReleaseCoeff) * r + outputReleaseCoeff * output;

        return output;
    }

private:
    float fast = 0.0f;
    float slow = 0.0f;
    float output = 0.0f;
    float fastAttackCoeff = 0.0f;
    float fastReleaseCoeff = 0.0f;
    float slowCoeff = 0.0f;
    float outputReleaseCoeff = 0.0f;
};
