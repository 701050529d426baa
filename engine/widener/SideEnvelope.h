#pragma once

#include <cmath>

// Ducking factor in [0.75, 1] that dips when the fast envelope of the rectified
// input jumps above its slow one.
class SideEnvelope
{
public:
    void prepare (double sampleRate) noexcept;
    void reset() noexcept;

    float process (float x) noexcept
    {
        const float ax = std::abs (x);
        const float c = ax > fast ? attackCoeff : releaseCoeff;
        fast = (1.0f - c) * ax + c * fast;
        slow = (1.0f - slowCoeff) * ax + slowCoeff * slow;

        float r = (fast - slow) / (slow + 0.02f);
        r = r < 0.0f ? 0.0f : (r < 1.0f ? r : 1.0f);

        return 1.0f - 0.25f * r;
    }

private:
    float fast = 0.0f;
    float slow = 0.0f;
    float attackCoeff = 0.0f;
    float releaseCoeff = 0.0f;
    float slowCoeff = 0.0f;
};
