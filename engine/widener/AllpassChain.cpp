#include "engine/widener/AllpassChain.h"

namespace
{
    constexpr int kStudioStages = 8;
    constexpr int kLiveStages = 5;

    // Signs alternate within a set and are opposite between the sets, so the two
    // variants decorrelate from each other.
    constexpr float kSetA[AllpassChain::kMaxStages] = { 0.35f, -0.48f, 0.58f, -0.66f, 0.73f, -0.80f, 0.86f, -0.91f };
    constexpr float kSetB[AllpassChain::kMaxStages] = { -0.40f, 0.53f, -0.62f, 0.70f, -0.77f, 0.83f, -0.88f, 0.93f };
}

void AllpassChain::configure (int quality, bool variant) noexcept
{
    numStages = quality == 1 ? kStudioStages : kLiveStages;

    const float* set = variant ? kSetB : kSetA;

    for (int i = 0; i < kMaxStages; ++i)
        coefficients[i] = set[i];
}

void AllpassChain::reset() noexcept
{
    for (auto& s : state)
        s = 0.0f;
}
