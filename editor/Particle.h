#pragma once

// A spark on a wing edge. The position is in design space, before the wing
// transform of its side, so the spark follows its wing as the width changes.
struct Particle
{
    float x = 0.0f;
    float y = 0.0f;
    float life = 1.0f;        // 1 at birth, falls by 0.1 per animation tick
    bool rightWing = false;
    bool harshness = false;   // violet harshness spark rather than cyan resonance spark
};
